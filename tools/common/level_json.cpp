// The level reader's JSON side: the values it keeps and the SAX callbacks that track where
// it is in the file, gather each field and close each container.
#include "level_file_detail.h"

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

namespace level_reading {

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

bool isArray(Context context) {
    return context == Context::layers || context == Context::objects || context == Context::data ||
           context == Context::properties;
}

bool MapReader::start_object(std::size_t) {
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

bool MapReader::start_array(std::size_t) {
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

bool MapReader::parse_error(std::size_t position, const std::string&,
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
    fatal =
        "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + echoed(what);
    return false;
}

// The JSON path of the container at frames[depth].
std::string MapReader::pathTo(std::size_t depth) const {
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

// The path of the value being read in the current container.
std::string MapReader::pathHere() const {
    const Frame& top = frames.back();
    std::string path = pathOfTop();
    if (isArray(top.context)) {
        return path + "[" + std::to_string(top.index) + "]";
    }
    return (path.empty() ? "" : path + ".") + echoed(top.key, kFieldEchoLimit);
}

// A problem in a value: kept as the innermost layer's first problem (dropped with the layer
// if it turns out to be invisible), or the map's.
void MapReader::problem(std::string message) {
    Content& content = layers.empty() ? map.content : layers.back().content;
    content.note(std::move(message));
}

bool MapReader::count() {
    if (++entries > kMaxLevelEntries) {
        fatal =
            pathHere() + ": more than " + std::to_string(kMaxLevelEntries) + " objects and tiles";
        return false;
    }
    return true;
}

bool MapReader::amount(double number) {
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

bool MapReader::scalar(Value value) {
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

bool MapReader::end() {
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
}  // namespace level_reading