// The level reader's layer rules: a layer's objects and tiles kept or dropped, its tiles as
// blocks, and the map closed into the level.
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

namespace {

const char* kCsvAdvice = "; save the layer in CSV format";

}  // namespace

void MapReader::dropSince(const Marks& marks) {
    entries.resize(marks.entries);
    spawns.resize(marks.spawns);
    widest.resize(marks.widest);
    tallest.resize(marks.tallest);
}

void MapReader::finishLayer() {
    LayerFields layer = std::move(layers.back());
    layers.pop_back();
    Problem& outer = innermostProblem();
    // A layer that is not part of the level takes back what it gathered, its problems too.
    const auto refuse = [&](std::string error) {
        dropSince(layer.marks);
        outer.note(std::move(error));
    };

    std::string error;
    bool visible = true;
    if (!optionalFlag(layer.visible, path, "visible", true, visible, error)) {
        refuse(std::move(error));
        return;
    }
    if (!visible) {
        dropSince(layer.marks);  // invisible layers are not part of the level, nor their groups'
        return;
    }
    std::string type;
    if (layer.type.is(Value::missing)) {
        refuse(joined(path, "type") + ": missing");
        return;
    }
    if (!optionalText(layer.type, path, "type", type, error)) {
        refuse(std::move(error));
        return;
    }
    if (type == "imagelayer") {
        dropSince(layer.marks);
        return;
    }
    if (type != "tilelayer" && type != "objectgroup" && type != "group") {
        refuse(joined(path, "type") + ": unknown layer type " + inQuotes(type, kFieldEchoLimit));
        return;
    }
    for (const auto& [offset, name] :
         {std::pair{&layer.offsetX, "offsetx"}, std::pair{&layer.offsetY, "offsety"}}) {
        if (!offset->is(Value::missing) && !(offset->is(Value::number) && offset->amount == 0.0)) {
            refuse(joined(path, name) + ": layer offsets are not supported, found " +
                   describe(*offset));
            return;
        }
    }
    // What the layer holds must be an array when there is one; an array was read as it came.
    const char* holds = type == "objectgroup" ? "objects" : type == "group" ? "layers" : nullptr;
    const Value& held = type == "objectgroup" ? layer.objects : layer.layers;
    using Held = std::pair<const Value*, const char*>;
    for (const auto& [value, name] : {Held{&held, holds}, Held{&layer.properties, "properties"}}) {
        if (name != nullptr && !value->is(Value::missing)) {
            refuse(joined(path, name) + ": expected an array of " + name + ", found " +
                   describe(*value));
            return;
        }
    }
    if (type == "tilelayer" && !tiles(layer, error)) {
        refuse(std::move(error));
        return;
    }
    if (!layer.problem.text.empty()) {
        outer.note(std::move(layer.problem.text));
    }
}

// Keeps the tile layer being finished (at `path`) among the widest or the tallest so far when
// it is wider or taller than all before it.
void MapReader::keepGrid(int columns, int rows) {
    const std::size_t order = gridCount++;
    if (widest.empty() || columns > widest.back().columns) {
        widest.push_back(Grid{path, columns, rows, order});
    }
    if (tallest.empty() || rows > tallest.back().rows) {
        tallest.push_back(Grid{path, columns, rows, order});
    }
}

// A tile layer's blocks, in tiles, row by row and left to right.
bool MapReader::tiles(LayerFields& layer, std::string& error) {
    std::string encoding;
    std::string compression;
    if (!optionalText(layer.encoding, path, "encoding", encoding, error) ||
        !optionalText(layer.compression, path, "compression", compression, error)) {
        return false;
    }
    if (!layer.chunks.is(Value::missing)) {
        error = joined(path, "chunks") + ": chunked tile data is not supported" + kCsvAdvice;
        return false;
    }
    if (!encoding.empty() && encoding != "csv") {
        error = joined(path, "encoding") + ": " + inQuotes(encoding, kFieldEchoLimit) +
                " tile data is not supported" + kCsvAdvice;
        return false;
    }
    if (!compression.empty()) {
        error = joined(path, "compression") + ": compressed tile data (" +
                inQuotes(compression, kFieldEchoLimit) + ") is not supported" + kCsvAdvice;
        return false;
    }
    if (!layer.dataArray) {
        if (layer.data.is(Value::string)) {
            error = joined(path, "data") + ": encoded tile data is not supported" + kCsvAdvice;
        } else if (layer.data.is(Value::missing)) {
            error = joined(path, "data") + ": missing";
        } else {
            error = joined(path, "data") + ": expected an array of tile numbers, found " +
                    describe(layer.data);
        }
        return false;
    }
    int columns = 0;
    int rows = 0;
    if (!wholeNumber(layer.width, path, "width", 1, columns, error) ||
        !wholeNumber(layer.height, path, "height", 1, rows, error)) {
        return false;
    }
    if (layer.solid.size() != static_cast<std::size_t>(columns) * rows) {
        error = joined(path, "data") + ": " + std::to_string(layer.solid.size()) +
                " tiles for a layer of " + std::to_string(columns) + " × " + std::to_string(rows);
        return false;
    }
    if (!layer.problem.text.empty()) {
        return true;  // a bad tile, reported as the layer's problem
    }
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
    keepGrid(columns, rows);
    return true;
}

void MapReader::finishMap() {
    std::string error;
    level = build(error);
    if (!level) {
        fatal = std::move(error);
    }
}

// The first tile layer, in the level's order, whose right or bottom edge the tile size puts out
// of range: the first such among the layers each wider, or taller, than all before them.
bool MapReader::gridsInRange(int tile, std::string& error) const {
    const auto firstOut = [tile](const std::vector<Grid>& grids, int Grid::*extent) {
        return std::find_if(grids.begin(), grids.end(), [&](const Grid& grid) {
            return std::int64_t{grid.*extent} * tile > kMaxLevelCoordinate;
        });
    };
    const auto wide = firstOut(widest, &Grid::columns);
    const auto tall = firstOut(tallest, &Grid::rows);
    if (wide != widest.end() && (tall == tallest.end() || wide->order <= tall->order)) {
        return edgeInRange(std::int64_t{wide->columns} * tile, wide->path, "width",
                           "layer's right edge", error);
    }
    if (tall != tallest.end()) {
        return edgeInRange(std::int64_t{tall->rows} * tile, tall->path, "height",
                           "layer's bottom edge", error);
    }
    return true;
}

std::optional<Level> MapReader::build(std::string& error) {
    std::string type;
    if (!optionalText(map.type, "", "type", type, error)) {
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
    if (!optionalText(map.orientation, "", "orientation", orientation, error)) {
        return std::nullopt;
    }
    if (orientation != "orthogonal") {
        error = "orientation: " + inQuotes(orientation, kFieldEchoLimit) +
                " maps are not supported; the map must be orthogonal";
        return std::nullopt;
    }
    bool infinite = false;
    if (!optionalFlag(map.infinite, "", "infinite", false, infinite, error)) {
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
    if (!wholeNumber(map.tileWidth, "", "tilewidth", 1, tile, error) ||
        !wholeNumber(map.tileHeight, "", "tileheight", 1, tileHeight, error) ||
        !wholeNumber(map.width, "", "width", 1, columns, error) ||
        !wholeNumber(map.height, "", "height", 1, rows, error)) {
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
                std::to_string(kMaxLevelCoordinate) + " in which the game's arithmetic is exact";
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
    if (!map.problem.text.empty()) {
        error = std::move(map.problem.text);
        return std::nullopt;
    }
    if (!gridsInRange(tile, error)) {
        return std::nullopt;
    }
    if (spawns.size() > 1) {
        error = spawns[1].path + ": a second spawn point; the first is " + spawns[0].path;
        return std::nullopt;
    }
    const SDL_Point spawn = spawns.empty() ? SDL_Point{kSpawnX, kSpawnY} : spawns[0].at;
    std::vector<Level::Object> objects;
    objects.reserve(entries.size());
    for (const Entry& entry : entries) {
        SDL_Rect rect = entry.rect;
        if (entry.inTiles) {
            rect = SDL_Rect{rect.x * tile, rect.y * tile, rect.w * tile, rect.h * tile};
        }
        objects.push_back(Level::Object{entry.kind, rect});
    }
    return Level(std::move(objects), static_cast<int>(width), spawn);
}
}  // namespace level_reading