// The level reader's field rules: each field a layer, an object or a property is read into,
// the checks of its value, and how a property and an object become the level's entries.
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

std::string joined(std::string_view path, const char* field) {
    return path.empty() ? std::string(field) : std::string(path) + "." + field;
}

// Checks a whole number of pixels (or tiles); false, with the problem in `error`, when it is
// missing, not a number, not whole, below `least` or beyond the coordinate limit.
bool wholeNumber(const Value& value, std::string_view path, const char* field, double least,
                 int& out, std::string& error) {
    if (value.is(Value::missing)) {
        error = joined(path, field) + ": missing";
        return false;
    }
    if (!value.is(Value::number)) {
        error = joined(path, field) + ": expected a number, found " + describe(value);
        return false;
    }
    const double amount = value.amount;
    if (!std::isfinite(amount) || std::trunc(amount) != amount) {
        error = joined(path, field) + ": " + describe(value) + " is not a whole number";
        return false;
    }
    if (std::fabs(amount) > kMaxLevelCoordinate) {
        error = joined(path, field) + ": " + describe(value) + " is outside the ±" +
                std::to_string(kMaxLevelCoordinate) + " in which the game's arithmetic is exact";
        return false;
    }
    if (amount < least) {
        error = joined(path, field) + ": must be at least " + numberText(least) + ", found " +
                describe(value);
        return false;
    }
    out = static_cast<int>(amount);
    return true;
}

bool optionalFlag(const Value& value, std::string_view path, const char* field, bool absent,
                  bool& out, std::string& error) {
    if (value.is(Value::missing)) {
        out = absent;
        return true;
    }
    if (!value.is(Value::boolean)) {
        error = joined(path, field) + ": expected true or false, found " + describe(value);
        return false;
    }
    out = value.flag;
    return true;
}

bool optionalText(const Value& value, std::string_view path, const char* field, std::string& out,
                  std::string& error) {
    if (value.is(Value::missing) || value.is(Value::null)) {
        out.clear();
        return true;
    }
    if (!value.is(Value::string)) {
        error = joined(path, field) + ": expected a string, found " + describe(value);
        return false;
    }
    out = value.text;
    return true;
}

bool edgeInRange(std::int64_t edge, std::string_view path, const char* field, const char* what,
                 std::string& error) {
    if (edge > kMaxLevelCoordinate || edge < -kMaxLevelCoordinate) {
        error = joined(path, field) + ": the " + what + " reaches " + std::to_string(edge) +
                ", outside the ±" + std::to_string(kMaxLevelCoordinate) +
                " in which the game's arithmetic is exact";
        return false;
    }
    return true;
}

// A value, or the kind of a container, under the current key of an object the reader
// looks into.
void MapReader::field(Value value) {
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
                   {"chunks", &layer.chunks},
                   {"objects", &layer.objects},
                   {"layers", &layer.layers},
                   {"properties", &layer.properties}},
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
            store(key, {{"name", &property.name}, {"value", &property.value}}, std::move(value));
            break;
        default:
            break;
    }
}

void MapReader::store(const std::string& key, std::initializer_list<Slot> slots, Value value) {
    for (const Slot& slot : slots) {
        if (key == slot.key) {
            *slot.value = std::move(value);
            return;
        }
    }
}

void MapReader::finishProperty() {
    if (!property.name.is(Value::string) || property.name.text != "merge" || layers.empty()) {
        return;
    }
    if (!property.value.is(Value::boolean)) {
        layers.back().problem.note(joined(path, "value") +
                                   ": the property merge must be true or false, found " +
                                   describe(property.value));
        return;
    }
    layers.back().merge = property.value.flag;
}

void MapReader::finishObject() {
    Problem& first = layers.back().problem;
    if (!first.text.empty()) {
        return;  // the layer is refused, or dropped with all it holds
    }
    std::string error;
    std::string kind;
    std::string className;
    if (!optionalText(object.type, path, "type", kind, error) ||
        !optionalText(object.className, path, "class", className, error)) {
        first.note(std::move(error));
        return;
    }
    if (!className.empty()) {
        kind = className;  // Tiled 1.9 wrote the class where 1.8 and 1.10 on write the type
    }
    if (kind != kBlockClass && kind != kPowerupClass && kind != kSpawnClass) {
        return;
    }
    bool visible = true;
    if (!optionalFlag(object.visible, path, "visible", true, visible, error)) {
        first.note(std::move(error));
        return;
    }
    if (!visible) {
        return;
    }
    if (!object.templ.is(Value::missing)) {
        first.note(joined(path, "template") +
                   ": objects from templates are not supported; detach the template in Tiled");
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
        first.note(path + ": " +
                   (kind == kBlockClass ? "a block must be a rectangle"
                                        : "a " + kind + " must be a rectangle or a point") +
                   ", found " + (shape != nullptr ? shape : "a point"));
        return;
    }
    if (!point && !object.rotation.is(Value::missing) &&
        !(object.rotation.is(Value::number) && object.rotation.amount == 0.0)) {
        first.note(joined(path, "rotation") + ": rotated objects are not supported, found " +
                   describe(object.rotation));
        return;
    }

    int x = 0;
    int y = 0;
    if (!wholeNumber(object.x, path, "x", -kMaxLevelCoordinate, x, error) ||
        !wholeNumber(object.y, path, "y", -kMaxLevelCoordinate, y, error)) {
        first.note(std::move(error));
        return;
    }
    if (kind == kSpawnClass) {
        if (!edgeInRange(std::int64_t{x} + kPlayerSize, path, "x", "player's right edge", error) ||
            !edgeInRange(std::int64_t{y} + kPlayerSize, path, "y", "player's bottom edge", error)) {
            first.note(std::move(error));
            return;
        }
        if (spawns.size() < 2) {
            spawns.push_back(Spawn{SDL_Point{x, y}, path});
        }
        return;
    }
    if (kind == kPowerupClass) {
        if (!edgeInRange(std::int64_t{x} + kPowerupSize, path, "x", "power-up's right edge",
                         error) ||
            !edgeInRange(std::int64_t{y} + kPowerupSize, path, "y", "power-up's bottom edge",
                         error)) {
            first.note(std::move(error));
            return;
        }
        entries.push_back(Entry{kPowerupKind, SDL_Rect{x, y, kPowerupSize, kPowerupSize}, false});
        return;
    }
    int width = 0;
    int height = 0;
    if (!wholeNumber(object.width, path, "width", 1, width, error) ||
        !wholeNumber(object.height, path, "height", 1, height, error) ||
        !edgeInRange(std::int64_t{x} + width, path, "width", "block's right edge", error) ||
        !edgeInRange(std::int64_t{y} + height, path, "height", "block's bottom edge", error)) {
        first.note(std::move(error));
        return;
    }
    entries.push_back(Entry{kSolidBlock, SDL_Rect{x, y, width, height}, false});
}

}  // namespace level_reading
