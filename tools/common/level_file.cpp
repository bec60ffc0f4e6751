#include "level_file.h"

#include "constants.h"
#include "entity.h"
#include "exit_status.h"
#include "input_file.h"
#include "message.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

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

// Fifteen digits say any number a map holds as it was written, and no rounding noise.
std::string numberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string describe(const Value& value) {
    switch (value.type) {
        case Value::missing:
            return "nothing";
        case Value::null:
            return "null";
        case Value::boolean:
            return value.flag ? "true" : "false";
        case Value::number:
            return numberText(value.amount);
        case Value::string:
            return "the string " + inQuotes(value.text, kFieldEchoLimit);
        case Value::array:
            return "an array";
        case Value::object:
            return "an object";
    }
    return "nothing";
}

// Where the reader is: what the current container holds and, inside it, the key or the
// element being read, from which the JSON path of a value is made.
enum class Context { root, layers, layer, objects, object, data, properties, property, skipped };

struct Frame {
    Context context;
    std::size_t index = 0;  // arrays: the element being read
    std::string key;        // objects: the key being read

    explicit Frame(Context inside) : context(inside) {}
};

bool isArray(Context context) {
    return context == Context::layers || context == Context::objects || context == Context::data ||
           context == Context::properties;
}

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

// Checks a whole number of pixels (or tiles) at `path`; false, with the problem in `error`,
// when it is missing, not a number, not whole, below `least` or beyond the coordinate limit.
bool wholeNumber(const Value& value, const std::string& path, double least, int& out,
                 std::string& error) {
    if (value.is(Value::missing)) {
        error = path + ": missing";
        return false;
    }
    if (!value.is(Value::number)) {
        error = path + ": expected a number, found " + describe(value);
        return false;
    }
    const double amount = value.amount;
    if (!std::isfinite(amount) || std::trunc(amount) != amount) {
        error = path + ": " + describe(value) + " is not a whole number";
        return false;
    }
    if (std::fabs(amount) > kMaxLevelCoordinate) {
        error = path + ": " + describe(value) + " is outside the ±" +
                std::to_string(kMaxLevelCoordinate) + " in which the game's arithmetic is exact";
        return false;
    }
    if (amount < least) {
        error = path + ": must be at least " + numberText(least) + ", found " + describe(value);
        return false;
    }
    out = static_cast<int>(amount);
    return true;
}

bool optionalFlag(const Value& value, const std::string& path, bool absent, bool& out,
                  std::string& error) {
    if (value.is(Value::missing)) {
        out = absent;
        return true;
    }
    if (!value.is(Value::boolean)) {
        error = path + ": expected true or false, found " + describe(value);
        return false;
    }
    out = value.flag;
    return true;
}

bool optionalText(const Value& value, const std::string& path, std::string& out,
                  std::string& error) {
    if (value.is(Value::missing) || value.is(Value::null)) {
        out.clear();
        return true;
    }
    if (!value.is(Value::string)) {
        error = path + ": expected a string, found " + describe(value);
        return false;
    }
    out = value.text;
    return true;
}

bool edgeInRange(std::int64_t edge, const std::string& path, const char* what, std::string& error) {
    if (edge > kMaxLevelCoordinate || edge < -kMaxLevelCoordinate) {
        error = path + ": the " + what + " reaches " + std::to_string(edge) + ", outside the ±" +
                std::to_string(kMaxLevelCoordinate) + " in which the game's arithmetic is exact";
        return false;
    }
    return true;
}

const char* kCsvAdvice = "; save the layer in CSV format";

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

    bool start_object(std::size_t) {
        if (frames.empty()) {
            frames.emplace_back(Context::root);
            return true;
        }
        switch (frames.back().context) {
            case Context::layers:
                layers.emplace_back();
                return push(Context::layer);
            case Context::objects:
                if (!count()) {
                    return false;
                }
                object = ObjectFields{};
                return push(Context::object);
            case Context::properties:
                property = PropertyFields{};
                return push(Context::property);
            case Context::data:
                problem(pathHere() + ": expected a tile number, found an object");
                return push(Context::skipped);
            case Context::skipped:
                return push(Context::skipped);
            default:
                field(Value(Value::object));
                return push(Context::skipped);
        }
    }

    bool start_array(std::size_t) {
        if (frames.empty()) {
            fatal = "not a Tiled map: the file holds an array, not a JSON object";
            return false;
        }
        Frame& top = frames.back();
        Context inner = Context::skipped;
        switch (top.context) {
            case Context::root:
                if (top.key == "layers") {
                    inner = Context::layers;
                    map.layers = Value(Value::array);
                }
                break;
            case Context::layer:
                if (top.key == "layers") {
                    inner = Context::layers;  // a group layer's own layers
                } else if (top.key == "objects") {
                    inner = Context::objects;
                } else if (top.key == "data") {
                    inner = Context::data;
                    layers.back().dataArray = true;
                } else if (top.key == "properties") {
                    inner = Context::properties;
                }
                break;
            case Context::layers:
            case Context::properties:
                problem(pathHere() + ": expected an object, found an array");
                break;
            case Context::objects:
                if (!count()) {
                    return false;
                }
                problem(pathHere() + ": expected an object, found an array");
                break;
            case Context::data:
                problem(pathHere() + ": expected a tile number, found an array");
                break;
            default:
                break;
        }
        if (inner == Context::skipped) {
            field(Value(Value::array));
        }
        return push(inner);
    }

    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        // nlohmann-json counts `position` in bytes read, the one that failed included; its own
        // line and column are off by one around line ends, so they are counted here.
        const std::size_t failed = std::min(position == 0 ? 0 : position - 1, text.size());
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < failed; ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        const std::size_t column = failed - lineStart + 1;
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = ex.what();
        const std::size_t reason = what.find(": ");
        what = reason == std::string::npos ? what : what.substr(reason + 2);
        fatal = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                echoed(what);
        return false;
    }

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

    // The JSON path of the container at frames[depth].
    std::string pathTo(std::size_t depth) const {
        std::string path;
        for (std::size_t i = 1; i <= depth; ++i) {
            const Frame& outer = frames[i - 1];
            if (isArray(outer.context)) {
                path += "[" + std::to_string(outer.index) + "]";
            } else {
                path += (i == 1 ? "" : ".") + echoed(outer.key, kFieldEchoLimit);
            }
        }
        return path;
    }
    std::string pathOfTop() const { return pathTo(frames.size() - 1); }
    // The path of the value being read in the current container.
    std::string pathHere() const {
        const Frame& top = frames.back();
        std::string path = pathOfTop();
        if (isArray(top.context)) {
            return path + "[" + std::to_string(top.index) + "]";
        }
        return (path.empty() ? "" : path + ".") + echoed(top.key, kFieldEchoLimit);
    }

    // A problem in a value: kept as the innermost layer's first problem (dropped with the layer
    // if it turns out to be invisible), or the map's.
    void problem(std::string message) {
        Content& content = layers.empty() ? map.content : layers.back().content;
        content.note(std::move(message));
    }

    bool count() {
        if (++entries > kMaxLevelEntries) {
            fatal = pathHere() + ": more than " + std::to_string(kMaxLevelEntries) +
                    " objects and tiles";
            return false;
        }
        return true;
    }

    bool amount(double number) {
        if (!frames.empty() && frames.back().context == Context::data) {
            Frame& top = frames.back();
            // The hot path of a tile layer: one tile.
            if (!count()) {
                return false;
            }
            if (!(number >= 0.0 && number <= kMaxTileNumber && std::trunc(number) == number)) {
                problem(pathHere() + ": expected a tile number, found " +
                        describe(Value::ofNumber(number)));
            }
            layers.back().solid.push_back(number != 0.0 ? 1 : 0);
            ++top.index;
            return true;
        }
        return scalar(Value::ofNumber(number));
    }

    bool scalar(Value value) {
        if (frames.empty()) {
            fatal = "not a Tiled map: the file holds " + describe(value) + ", not a JSON object";
            return false;
        }
        Frame& top = frames.back();
        switch (top.context) {
            case Context::layers:
            case Context::properties:
                problem(pathHere() + ": expected an object, found " + describe(value));
                break;
            case Context::objects:
                if (!count()) {
                    return false;
                }
                problem(pathHere() + ": expected an object, found " + describe(value));
                break;
            case Context::data:
                if (!count()) {
                    return false;
                }
                problem(pathHere() + ": expected a tile number, found " + describe(value));
                break;
            case Context::skipped:
                break;
            default:
                field(std::move(value));
                break;
        }
        if (isArray(top.context)) {
            ++top.index;
        }
        return true;
    }

    // A value, or the kind of a container, under the current key of an object the reader
    // looks into.
    void field(Value value) {
        const Frame& top = frames.back();
        const std::string& key = top.key;
        switch (top.context) {
            case Context::root:
                store(key,
                      {{"type", &map.type},
                       {"orientation", &map.orientation},
                       {"infinite", &map.infinite},
                       {"width", &map.width},
                       {"height", &map.height},
                       {"tilewidth", &map.tileWidth},
                       {"tileheight", &map.tileHeight},
                       {"layers", &map.layers}},
                      std::move(value));
                break;
            case Context::layer: {
                LayerFields& layer = layers.back();
                store(key,
                      {{"type", &layer.type},
                       {"visible", &layer.visible},
                       {"width", &layer.width},
                       {"height", &layer.height},
                       {"encoding", &layer.encoding},
                       {"compression", &layer.compression},
                       {"offsetx", &layer.offsetX},
                       {"offsety", &layer.offsetY},
                       {"data", &layer.data},
                       {"chunks", &layer.chunks}},
                      std::move(value));
                break;
            }
            case Context::object:
                store(key,
                      {{"type", &object.type},
                       {"class", &object.className},
                       {"x", &object.x},
                       {"y", &object.y},
                       {"width", &object.width},
                       {"height", &object.height},
                       {"rotation", &object.rotation},
                       {"visible", &object.visible},
                       {"point", &object.point},
                       {"ellipse", &object.ellipse},
                       {"gid", &object.gid},
                       {"template", &object.templ},
                       {"text", &object.text},
                       {"polygon", &object.polygon},
                       {"polyline", &object.polyline},
                       {"capsule", &object.capsule}},
                      std::move(value));
                break;
            case Context::property:
                store(key, {{"name", &property.name}, {"value", &property.value}},
                      std::move(value));
                break;
            default:
                break;
        }
    }

    struct Slot {
        const char* key;
        Value* value;
    };
    static void store(const std::string& key, std::initializer_list<Slot> slots, Value value) {
        for (const Slot& slot : slots) {
            if (key == slot.key) {
                *slot.value = std::move(value);
                return;
            }
        }
    }

    bool end() {
        const Context context = frames.back().context;
        switch (context) {
            case Context::root:
                finishMap();
                break;
            case Context::layer:
                finishLayer(pathOfTop());
                break;
            case Context::object:
                finishObject(pathOfTop());
                break;
            case Context::property:
                finishProperty(pathOfTop());
                break;
            default:
                break;
        }
        frames.pop_back();
        if (!frames.empty() && isArray(frames.back().context)) {
            ++frames.back().index;
        }
        return true;
    }

    void finishProperty(const std::string& path) {
        if (!property.name.is(Value::string) || property.name.text != "merge" || layers.empty()) {
            return;
        }
        if (!property.value.is(Value::boolean)) {
            problem(path + ".value: the property merge must be true or false, found " +
                    describe(property.value));
            return;
        }
        layers.back().merge = property.value.flag;
    }

    void finishObject(const std::string& path) {
        std::string error;
        std::string kind;
        std::string className;
        if (!optionalText(object.type, path + ".type", kind, error) ||
            !optionalText(object.className, path + ".class", className, error)) {
            problem(std::move(error));
            return;
        }
        if (!className.empty()) {
            kind = className;  // Tiled 1.9 and later write the class where 1.8 wrote the type
        }
        if (kind != kBlockClass && kind != kPowerupClass && kind != kSpawnClass) {
            return;
        }
        bool visible = true;
        if (!optionalFlag(object.visible, path + ".visible", true, visible, error)) {
            problem(std::move(error));
            return;
        }
        if (!visible) {
            return;
        }
        if (!object.templ.is(Value::missing)) {
            problem(path +
                    ".template: objects from templates are not supported; detach the "
                    "template in Tiled");
            return;
        }
        const char* shape = nullptr;
        if (object.ellipse.isTrue()) {
            shape = "an ellipse";
        } else if (object.capsule.isTrue()) {
            shape = "a capsule";
        } else if (!object.polygon.is(Value::missing)) {
            shape = "a polygon";
        } else if (!object.polyline.is(Value::missing)) {
            shape = "a polyline";
        } else if (!object.text.is(Value::missing)) {
            shape = "a text object";
        } else if (!object.gid.is(Value::missing)) {
            shape = "a tile object";
        }
        const bool point = object.point.isTrue();
        if (shape != nullptr || (point && kind == kBlockClass)) {
            problem(path + ": " +
                    (kind == kBlockClass ? "a block must be a rectangle"
                                         : "a " + kind + " must be a rectangle or a point") +
                    ", found " + (shape != nullptr ? shape : "a point"));
            return;
        }
        if (!point && !object.rotation.is(Value::missing) &&
            !(object.rotation.is(Value::number) && object.rotation.amount == 0.0)) {
            problem(path + ".rotation: rotated objects are not supported, found " +
                    describe(object.rotation));
            return;
        }

        int x = 0;
        int y = 0;
        if (!wholeNumber(object.x, path + ".x", -kMaxLevelCoordinate, x, error) ||
            !wholeNumber(object.y, path + ".y", -kMaxLevelCoordinate, y, error)) {
            problem(std::move(error));
            return;
        }
        Content& content = layers.back().content;
        if (kind == kSpawnClass) {
            if (!edgeInRange(std::int64_t{x} + kPlayerSize, path + ".x", "player's right edge",
                             error) ||
                !edgeInRange(std::int64_t{y} + kPlayerSize, path + ".y", "player's bottom edge",
                             error)) {
                problem(std::move(error));
                return;
            }
            content.spawns.push_back(Spawn{SDL_Point{x, y}, path});
            return;
        }
        if (kind == kPowerupClass) {
            if (!edgeInRange(std::int64_t{x} + kPowerupSize, path + ".x", "power-up's right edge",
                             error) ||
                !edgeInRange(std::int64_t{y} + kPowerupSize, path + ".y", "power-up's bottom edge",
                             error)) {
                problem(std::move(error));
                return;
            }
            content.entries.push_back(
                Entry{kPowerupKind, SDL_Rect{x, y, kPowerupSize, kPowerupSize}, false});
            return;
        }
        int width = 0;
        int height = 0;
        if (!wholeNumber(object.width, path + ".width", 1, width, error) ||
            !wholeNumber(object.height, path + ".height", 1, height, error) ||
            !edgeInRange(std::int64_t{x} + width, path + ".width", "block's right edge", error) ||
            !edgeInRange(std::int64_t{y} + height, path + ".height", "block's bottom edge",
                         error)) {
            problem(std::move(error));
            return;
        }
        content.entries.push_back(Entry{kSolidBlock, SDL_Rect{x, y, width, height}, false});
    }

    void finishLayer(const std::string& path) {
        LayerFields layer = std::move(layers.back());
        layers.pop_back();
        Content& outer = layers.empty() ? map.content : layers.back().content;

        std::string error;
        bool visible = true;
        if (!optionalFlag(layer.visible, path + ".visible", true, visible, error)) {
            outer.note(std::move(error));
            return;
        }
        if (!visible) {
            return;  // invisible layers are not part of the level, nor their groups' layers
        }
        std::string type;
        if (layer.type.is(Value::missing)) {
            outer.note(path + ".type: missing");
            return;
        }
        if (!optionalText(layer.type, path + ".type", type, error)) {
            outer.note(std::move(error));
            return;
        }
        if (type == "imagelayer") {
            return;
        }
        if (type != "tilelayer" && type != "objectgroup" && type != "group") {
            outer.note(path + ".type: unknown layer type " + inQuotes(type, kFieldEchoLimit));
            return;
        }
        for (const auto& [offset, name] :
             {std::pair{&layer.offsetX, ".offsetx"}, std::pair{&layer.offsetY, ".offsety"}}) {
            if (!offset->is(Value::missing) &&
                !(offset->is(Value::number) && offset->amount == 0.0)) {
                outer.note(path + name + ": layer offsets are not supported, found " +
                           describe(*offset));
                return;
            }
        }
        if (type == "tilelayer" && !tiles(layer, path, error)) {
            outer.note(std::move(error));
            return;
        }
        outer.take(std::move(layer.content));
    }

    // A tile layer's blocks, in tiles, row by row and left to right.
    static bool tiles(LayerFields& layer, const std::string& path, std::string& error) {
        std::string encoding;
        std::string compression;
        if (!optionalText(layer.encoding, path + ".encoding", encoding, error) ||
            !optionalText(layer.compression, path + ".compression", compression, error)) {
            return false;
        }
        if (!layer.chunks.is(Value::missing)) {
            error = path + ".chunks: chunked tile data is not supported" + kCsvAdvice;
            return false;
        }
        if (!encoding.empty() && encoding != "csv") {
            error = path + ".encoding: " + inQuotes(encoding, kFieldEchoLimit) +
                    " tile data is not supported" + kCsvAdvice;
            return false;
        }
        if (!compression.empty()) {
            error = path + ".compression: compressed tile data (" +
                    inQuotes(compression, kFieldEchoLimit) + ") is not supported" + kCsvAdvice;
            return false;
        }
        if (!layer.dataArray) {
            if (layer.data.is(Value::string)) {
                error = path + ".data: encoded tile data is not supported" + kCsvAdvice;
            } else if (layer.data.is(Value::missing)) {
                error = path + ".data: missing";
            } else {
                error = path + ".data: expected an array of tile numbers, found " +
                        describe(layer.data);
            }
            return false;
        }
        int columns = 0;
        int rows = 0;
        if (!wholeNumber(layer.width, path + ".width", 1, columns, error) ||
            !wholeNumber(layer.height, path + ".height", 1, rows, error)) {
            return false;
        }
        if (layer.solid.size() != static_cast<std::size_t>(columns) * rows) {
            error = path + ".data: " + std::to_string(layer.solid.size()) +
                    " tiles for a layer of " + std::to_string(columns) + " × " +
                    std::to_string(rows);
            return false;
        }
        if (!layer.content.error.empty()) {
            return true;  // a bad tile number, reported as the layer's problem
        }
        std::vector<Entry>& entries = layer.content.entries;
        const std::uint8_t* solid = layer.solid.data();
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t* line = solid + static_cast<std::size_t>(row) * columns;
            for (int column = 0; column < columns; ++column) {
                if (line[column] == 0) {
                    continue;
                }
                int run = 1;
                if (layer.merge) {
                    while (column + run < columns && line[column + run] != 0) {
                        ++run;
                    }
                }
                entries.push_back(Entry{kSolidBlock, SDL_Rect{column, row, run, 1}, true});
                column += run - 1;
            }
        }
        layer.content.grids.push_back(Grid{path, columns, rows});
        return true;
    }

    void finishMap() {
        std::string error;
        level = build(error);
        if (!level) {
            fatal = std::move(error);
        }
    }

    std::optional<Level> build(std::string& error) {
        std::string type;
        if (!optionalText(map.type, "type", type, error)) {
            return std::nullopt;
        }
        if (!type.empty() && type != "map") {
            error = "type: a Tiled " + echoed(type, kFieldEchoLimit) + ", not a map";
            return std::nullopt;
        }
        std::string orientation;
        if (map.orientation.is(Value::missing)) {
            error = "orientation: missing";
            return std::nullopt;
        }
        if (!optionalText(map.orientation, "orientation", orientation, error)) {
            return std::nullopt;
        }
        if (orientation != "orthogonal") {
            error = "orientation: " + inQuotes(orientation, kFieldEchoLimit) +
                    " maps are not supported; the map must be orthogonal";
            return std::nullopt;
        }
        bool infinite = false;
        if (!optionalFlag(map.infinite, "infinite", false, infinite, error)) {
            return std::nullopt;
        }
        if (infinite) {
            error =
                "infinite: infinite maps are not supported; make the map finite in its "
                "properties";
            return std::nullopt;
        }
        int tile = 0;
        int tileHeight = 0;
        int columns = 0;
        int rows = 0;
        if (!wholeNumber(map.tileWidth, "tilewidth", 1, tile, error) ||
            !wholeNumber(map.tileHeight, "tileheight", 1, tileHeight, error) ||
            !wholeNumber(map.width, "width", 1, columns, error) ||
            !wholeNumber(map.height, "height", 1, rows, error)) {
            return std::nullopt;
        }
        if (tileHeight != tile) {
            error = "tileheight: " + std::to_string(tileHeight) + " differs from tilewidth " +
                    std::to_string(tile) + "; tiles must be square";
            return std::nullopt;
        }
        const std::int64_t width = std::int64_t{columns} * tile;
        if (width > kMaxLevelCoordinate) {
            error = "width: " + std::to_string(columns) + " tiles of " + std::to_string(tile) +
                    " pixels make " + std::to_string(width) + " pixels, more than the " +
                    std::to_string(kMaxLevelCoordinate) +
                    " in which the game's arithmetic is exact";
            return std::nullopt;
        }
        const std::int64_t height = std::int64_t{rows} * tile;
        if (height > kScreenHeight) {
            error = "height: " + std::to_string(rows) + " tiles of " + std::to_string(tile) +
                    " pixels make " + std::to_string(height) + " pixels, more than the window's " +
                    std::to_string(kScreenHeight);
            return std::nullopt;
        }
        if (map.layers.is(Value::missing)) {
            error = "layers: missing";
            return std::nullopt;
        }
        if (!map.layers.is(Value::array)) {
            error = "layers: expected an array of layers, found " + describe(map.layers);
            return std::nullopt;
        }
        Content& content = map.content;
        if (!content.error.empty()) {
            error = std::move(content.error);
            return std::nullopt;
        }
        for (const Grid& grid : content.grids) {
            if (!edgeInRange(std::int64_t{grid.columns} * tile, grid.path + ".width",
                             "layer's right edge", error) ||
                !edgeInRange(std::int64_t{grid.rows} * tile, grid.path + ".height",
                             "layer's bottom edge", error)) {
                return std::nullopt;
            }
        }
        if (content.spawns.size() > 1) {
            error = content.spawns[1].path + ": a second spawn point; the first is " +
                    content.spawns[0].path;
            return std::nullopt;
        }
        const SDL_Point spawn =
            content.spawns.empty() ? SDL_Point{kSpawnX, kSpawnY} : content.spawns[0].at;
        std::vector<Level::Object> objects;
        objects.reserve(content.entries.size());
        for (const Entry& entry : content.entries) {
            SDL_Rect rect = entry.rect;
            if (entry.inTiles) {
                rect = SDL_Rect{rect.x * tile, rect.y * tile, rect.w * tile, rect.h * tile};
            }
            objects.push_back(Level::Object{entry.kind, rect});
        }
        return Level(std::move(objects), static_cast<int>(width), spawn);
    }
};

}  // namespace

std::optional<Level> parseLevelText(std::string_view text, std::string& error) {
    MapReader reader(text);
    const bool read = Json::sax_parse(text.begin(), text.end(), &reader);
    if (!read || !reader.level) {
        error = reader.fatal.empty() ? "not a Tiled map" : reader.fatal;
        return std::nullopt;
    }
    return std::move(reader.level);
}

std::optional<Level> readLevelFile(const std::string& path, Failure& failure) {
    std::string text;
    if (!readWholeFile(path, text)) {
        failure = Failure{kExitFailure, echoed(path) + ": " + std::strerror(errno)};
        return std::nullopt;
    }
    std::string problem;
    std::optional<Level> level = parseLevelText(text, problem);
    if (!level) {
        failure = Failure{kExitBadInput, echoed(path) + ": " + problem};
    }
    return level;
}

bool readLevelOption(const std::string& path, std::optional<Level>& level, Failure& failure) {
    level.reset();
    if (path.empty()) {
        return true;
    }
    level = readLevelFile(path, failure);
    return level.has_value();
}

std::string levelName(const std::string& path) {
    if (path.empty()) {
        return kLevelOneName;
    }
    const std::size_t slash = path.find_last_of('/');
    return echoed(slash == std::string::npos ? path : path.substr(slash + 1), kFieldEchoLimit);
}
