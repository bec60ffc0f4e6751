// The level reader's JSON side: the values it keeps and the SAX callbacks that track where
// it is in the file, gather each field and close each container.
#include "common/level_file_detail.h"

#include "common/exit_status.h"
#include "common/input_file.h"
#include "common/message.h"
#include "constants.h"
#include "entity.h"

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

// The container now open gets its path: the current one's, and the key or the element it is
// under.
bool MapReader::push(Context context) {
    if (!frames.empty()) {
        const Frame& outer = frames.back();
        if (isArray(outer.context)) {
            path += "[" + std::to_string(outer.index) + "]";
        } else {
            path += (frames.size() == 1 ? "" : ".") + echoed(outer.key, kFieldEchoLimit);
        }
    }
    frames.emplace_back(context, path.size());
    return true;
}

bool MapReader::start_object(std::size_t) {
    if (frames.empty()) {
        return push(Context::root);
    }
    switch (frames.back().context) {
        case Context::layers:
            return startLayer();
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
            if (!count()) {
                return false;
            }
            badTile("an object");
            return push(Context::skipped);
        case Context::skipped:
            // Nothing inside is looked at: only counted, however deep it goes.
            ++skippedDepth;
            return true;
        default:
            field(Value(Value::object));
            return push(Context::skipped);
    }
}

bool MapReader::startLayer() {
    if (layers.size() == kMaxLayerDepth) {
        fatal = pathHere() + ": layers nested more than " + std::to_string(kMaxLayerDepth) +
                " deep (groups within groups)";
        return false;
    }
    layers.emplace_back();
    layers.back().marks = Marks{entries.size(), spawns.size(), widest.size(), tallest.size()};
    return push(Context::layer);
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
            problem(": expected an object, found an array");
            break;
        case Context::objects:
            if (!count()) {
                return false;
            }
            problem(": expected an object, found an array");
            break;
        case Context::data:
            if (!count()) {
                return false;
            }
            badTile("an array");
            break;
        case Context::skipped:
            ++skippedDepth;
            return true;
        default:
            break;
    }
    if (inner == Context::skipped) {
        field(Value(Value::array));
    }
    return push(inner);
}

// The path of the value being read in the current container.
std::string MapReader::pathHere() const {
    const Frame& top = frames.back();
    if (isArray(top.context)) {
        return path + "[" + std::to_string(top.index) + "]";
    }
    return (frames.size() == 1 ? "" : path + ".") + echoed(top.key, kFieldEchoLimit);
}

// A problem in the value being read: kept as the innermost layer's first problem (dropped
// with the layer if it turns out to be invisible), or the map's. Its path is made only for the
// first.
void MapReader::problem(const std::string& what) {
    Problem& first = innermostProblem();
    if (first.text.empty()) {
        first.note(pathHere() + what);
    }
}

// A tile that is not a tile number: the layer's problem, and a tile all the same, so that the
// layer's count of tiles stays true.
void MapReader::badTile(const std::string& found) {
    problem(": expected a tile number, found " + found);
    layers.back().solid.push_back(0);
}

bool MapReader::count() {
    if (++entryCount > kMaxLevelEntries) {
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
        if (number >= 0.0 && number <= kMaxTileNumber && std::trunc(number) == number) {
            layers.back().solid.push_back(number != 0.0 ? 1 : 0);
        } else {
            badTile(describe(Value::ofNumber(number)));
        }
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
            problem(": expected an object, found " + describe(value));
            break;
        case Context::objects:
            if (!count()) {
                return false;
            }
            problem(": expected an object, found " + describe(value));
            break;
        case Context::data:
            if (!count()) {
                return false;
            }
            badTile(describe(value));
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
    if (skippedDepth > 0) {
        --skippedDepth;
        return true;
    }
    switch (frames.back().context) {
        case Context::root:
            finishMap();
            break;
        case Context::layer:
            finishLayer();
            break;
        case Context::object:
            finishObject();
            break;
        case Context::property:
            finishProperty();
            break;
        default:
            break;
    }
    frames.pop_back();
    path.resize(frames.empty() ? 0 : frames.back().pathSize);
    if (!frames.empty() && isArray(frames.back().context)) {
        ++frames.back().index;
    }
    return true;
}
}  // namespace level_reading
