// The level reader's pieces: the JSON values it keeps, where it is in the file, what it has
// gathered, and the SAX reader. Shared by the level reader's own files only (level_file.cpp,
// level_json.cpp, level_objects.cpp, level_layers.cpp); not part of the tools library's interface.
#pragma once

#include "level_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace level_reading {

using Json = nlohmann::json;

// Tiled's tile numbers are 32 bits, its flip flags included.
constexpr double kMaxTileNumber = 4294967295.0;

// One JSON value of a field the reader looks at; containers only by their kind.
struct Value {
    enum Type { missing, null, boolean, number, string, array, object };
    Type type = missing;
    bool flag = false;
    double amount = 0.0;
    std::string text;

    Value() = default;
    explicit Value(Type kind) : type(kind) {}
    static Value ofNumber(double number) {
        Value value(Value::number);
        value.amount = number;
        return value;
    }

    bool is(Type t) const { return type == t; }
    bool isTrue() const { return type == boolean && flag; }
};

std::string numberText(double value);
std::string describe(const Value& value);

// Where the reader is: what the current container holds and, inside it, the key or the
// element being read, from which the JSON path of a value is made.
enum class Context { root, layers, layer, objects, object, data, properties, property, skipped };

struct Frame {
    Context context;
    std::size_t index = 0;  // arrays: the element being read
    std::string key;        // objects: the key being read

    explicit Frame(Context inside) : context(inside) {}
};

bool isArray(Context context);

// An object of the level as read, before the tile size is known: tile layers' blocks are in
// tiles until the map's tilewidth has been read, which Tiled writes after the layers.
struct Entry {
    int kind;
    SDL_Rect rect;
    bool inTiles;
};

struct Spawn {
    SDL_Point at;
    std::string path;
};

// The extent of one tile layer, checked against the coordinate limit once the tile size is known.
struct Grid {
    std::string path;
    int columns;
    int rows;
};

// What a layer, or the map, has gathered from inside it, in the level's order.
struct Content {
    std::vector<Entry> entries;
    std::vector<Spawn> spawns;
    std::vector<Grid> grids;
    std::string error;  // the first problem inside, with its path; empty when there is none

    void note(std::string problem) {
        if (error.empty()) {
            error = std::move(problem);
        }
    }
    void take(Content&& inner) {
        entries.insert(entries.end(), inner.entries.begin(), inner.entries.end());
        for (Spawn& spawn : inner.spawns) {
            spawns.push_back(std::move(spawn));
        }
        for (Grid& grid : inner.grids) {
            grids.push_back(std::move(grid));
        }
        if (!inner.error.empty()) {
            note(std::move(inner.error));
        }
    }
};

struct LayerFields {
    Value type, visible, width, height, encoding, compression, offsetX, offsetY, data, chunks;
    bool dataArray = false;
    bool merge = false;
    std::vector<std::uint8_t> solid;  // the tile data, 1 for a non-zero tile
    Content content;
};

struct ObjectFields {
    Value type, className, x, y, width, height, rotation, visible, point, ellipse, gid, templ, text,
        polygon, polyline, capsule;
};

struct PropertyFields {
    Value name, value;
};

struct MapFields {
    Value type, orientation, infinite, width, height, tileWidth, tileHeight, layers;
    Content content;
};

bool wholeNumber(const Value& value, const std::string& path, double least, int& out,
                 std::string& error);
bool optionalFlag(const Value& value, const std::string& path, bool absent, bool& out,
                  std::string& error);
bool optionalText(const Value& value, const std::string& path, std::string& out,
                  std::string& error);
bool edgeInRange(std::int64_t edge, const std::string& path, const char* what, std::string& error);

// The SAX reader: nlohmann-json calls it for every token, and it keeps only what a level
// needs, so that a file of a million objects costs a million small entries, not a document.
class MapReader {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    std::string fatal;  // a problem that stopped the reading at once
    std::optional<Level> level;

    explicit MapReader(std::string_view text) : text(text) {}

    bool null() { return scalar(Value(Value::null)); }
    bool boolean(bool flag) {
        Value value(Value::boolean);
        value.flag = flag;
        return scalar(std::move(value));
    }
    bool number_integer(number_integer_t number) { return amount(static_cast<double>(number)); }
    bool number_unsigned(number_unsigned_t number) { return amount(static_cast<double>(number)); }
    bool number_float(number_float_t number, const string_t&) { return amount(number); }
    bool string(string_t& text) {
        Value value(Value::string);
        value.text = std::move(text);
        return scalar(std::move(value));
    }
    bool binary(binary_t&) { return scalar(Value(Value::object)); }
    bool key(string_t& key) {
        frames.back().key = std::move(key);
        return true;
    }

    bool start_object(std::size_t);
    bool start_array(std::size_t);

    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex);

  private:
    std::string_view text;
    std::vector<Frame> frames;
    std::vector<LayerFields> layers;  // the layers open now, innermost last
    ObjectFields object;              // objects do not nest: the one being read
    PropertyFields property;
    MapFields map;
    std::size_t entries = 0;  // objects and tiles read so far

    bool push(Context context) {
        frames.emplace_back(context);
        return true;
    }

    std::string pathTo(std::size_t depth) const;
    std::string pathOfTop() const { return pathTo(frames.size() - 1); }
    std::string pathHere() const;
    void problem(std::string message);
    bool count();
    bool amount(double number);
    bool scalar(Value value);
    void field(Value value);

    struct Slot {
        const char* key;
        Value* value;
    };
    static void store(const std::string& key, std::initializer_list<Slot> slots, Value value);
    bool end();
    void finishProperty(const std::string& path);
    void finishObject(const std::string& path);
    void finishLayer(const std::string& path);
    static bool tiles(LayerFields& layer, const std::string& path, std::string& error);
    void finishMap();
    std::optional<Level> build(std::string& error);
};

}  // namespace level_reading
