// The level reader's layer rules: a layer's objects and tiles kept or dropped, its tiles as
// blocks, and the map closed into the level.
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

namespace {

const char* kCsvAdvice = "; save the layer in CSV format";

}  // namespace

void MapReader::finishLayer(const std::string& path) {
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
        if (!offset->is(Value::missing) && !(offset->is(Value::number) && offset->amount == 0.0)) {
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
bool MapReader::tiles(LayerFields& layer, const std::string& path, std::string& error) {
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
            error =
                path + ".data: expected an array of tile numbers, found " + describe(layer.data);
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
        error = path + ".data: " + std::to_string(layer.solid.size()) + " tiles for a layer of " +
                std::to_string(columns) + " × " + std::to_string(rows);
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

void MapReader::finishMap() {
    std::string error;
    level = build(error);
    if (!level) {
        fatal = std::move(error);
    }
}

std::optional<Level> MapReader::build(std::string& error) {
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
}  // namespace level_reading