// The level reader's pieces: the JSON values it keeps, where it is in the file, what it has
// gathered, and the SAX reader. Shared by the level reader's own files only (level_file.cpp,
// level_json.cpp, level_objects.cpp, level_layers.cpp); not part of the tools library's interface.
#pragma once

#include "common/level_file.h"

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
    std::size_t index = 0;     // arrays: the element being read
    std::string key;           // objects: the key being read
    std::size_t pathSize = 0;  // the length of the container's own path in MapReader::path

    Frame(Context inside, std::size_t pathLength) : context(inside), pathSize(pathLength) {}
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
    std::size_t order;  // among the map's tile layers
};

// How much of what the map has gathered (MapReader's vectors) a layer found there when it began:
// a layer that is dropped takes back what was gathered after.
struct Marks {
    std::size_t entries = 0;
    std::size_t spawns = 0;
    std::size_t widest = 0;
    std::size_t tallest = 0;
};

// The first problem inside a layer, or the map, with its path; empty when there is none.
struct Problem {
    std::string text;

    void note(std::string problem) {
        if (text.empty()) {
            text = std::move(problem);
        }
    }
};

struct LayerFields {
    Value type, visible, width, height, encoding, compression, offsetX, offsetY, data, chunks,
        objects, layers, properties;
    bool dataArray = false;
    bool merge = false;
    std::vector<std::uint8_t> solid;  // the tile data, 1 for a non-zero tile
    Marks marks;
    Problem problem;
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
    Problem problem;
};

// The JSON path of a field inside the container at `path` (empty for the map itself).
std::string joined(std::string_view path, const char* field);

// The checks of one field's value; on failure `error` names the field inside the container at
// `path`, which is only copied then.
bool wholeNumber(const Value& value, std::string_view path, const char* field, double least,
                 int& out, std::string& error);
bool optionalFlag(const Value& value, std::string_view path, const char* field, bool absent,
                  bool& out, std::string& error);
bool optionalText(const Value& value, std::string_view path, const char* field, std::string& out,
                  std::string& error);
bool edgeInRange(std::int64_t edge, std::string_view path, const char* field, const char* what,
                 std::string& error);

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

    explicit MapReader(std::string_view text) : text(text) { layers.reserve(kMaxLayerDepth); }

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
    std::size_t skippedDepth = 0;     // containers open inside the innermost skipped one
    std::string path;                 // the JSON path of the innermost container
    std::vector<LayerFields> layers;  // the layers open now, innermost last
    ObjectFields object;              // objects do not nest: the one being read
    PropertyFields property;
    MapFields map;
    std::size_t entryCount = 0;  // objects and tiles read so far

    // What the layers kept so far hold, in the level's order: the entries, the first two spawn
    // points (a second is refused), and the tile layers each wider (taller) than all before it,
    // among which is the first whose extent the tile size puts out of range.
    std::vector<Entry> entries;
    std::vector<Spawn> spawns;
    std::vector<Grid> widest;
    std::vector<Grid> tallest;
    std::size_t gridCount = 0;

    bool push(Context context);
    std::string pathHere() const;
    Problem& innermostProblem() { return layers.empty() ? map.problem : layers.back().problem; }
    void problem(const std::string& what);
    bool count();
    bool amount(double number);
    bool scalar(Value value);
    void badTile(const std::string& found);
    void field(Value value);

    struct Slot {
        const char* key;
        Value* value;
    };
    static void store(const std::string& key, std::initializer_list<Slot> slots, Value value);
    bool end();
    bool startLayer();
    void finishProperty();
    void finishObject();
    void finishLayer();
    void keepGrid(int columns, int rows);
    void dropSince(const Marks& marks);
    bool tiles(LayerFields& layer, std::string& error);
    void finishMap();
    bool gridsInRange(int tile, std::string& error) const;
    std::optional<Level> build(std::string& error);
};

}  // namespace level_reading
