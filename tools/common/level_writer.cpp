#include "common/level_writer.h"

#include "common/buffered_output.h"
#include "common/level_file.h"
#include "common/message.h"
#include "common/output_file.h"
#include "constants.h"
#include "entity.h"
#include "level.h"

#include <cstdint>
#include <cstdio>
#include <numeric>

namespace {

// Room for one object's text: its fields, each number at most 11 characters.
constexpr std::size_t kObjectTextBytes = 256;

bool edgeFits(std::int64_t edge) {
    return edge >= -kMaxLevelCoordinate && edge <= kMaxLevelCoordinate;
}

// Every edge, and the size too, as the reader checks each number it reads.
bool rectFits(const SDL_Rect& r) {
    return edgeFits(r.x) && edgeFits(r.y) && edgeFits(r.w) && edgeFits(r.h) &&
           edgeFits(std::int64_t{r.x} + r.w) && edgeFits(std::int64_t{r.y} + r.h);
}

// Tiles as large as can be, up to the game's grid unit, for a map whose width in whole tiles is
// the level's and whose height in them is the window's.
int tileSize(int width) {
    return std::gcd(width, kScreenWidth / kUnitsAcross);
}

bool writeObject(BufferedOutput& out, int id, const char* type, const SDL_Rect& r, bool point,
                 bool last) {
    char* at = out.room(kObjectTextBytes);
    if (at == nullptr) {
        return false;
    }
    const int length = std::snprintf(at, kObjectTextBytes,
                                     "    {\n"
                                     "     \"height\":%d,\n"
                                     "     \"id\":%d,\n"
                                     "     \"name\":\"\",\n"
                                     "%s"
                                     "     \"rotation\":0,\n"
                                     "     \"type\":\"%s\",\n"
                                     "     \"visible\":true,\n"
                                     "     \"width\":%d,\n"
                                     "     \"x\":%d,\n"
                                     "     \"y\":%d\n"
                                     "    }%s\n",
                                     r.h, id, point ? "     \"point\":true,\n" : "", type, r.w, r.x,
                                     r.y, last ? "" : ",");
    out.advance(static_cast<std::size_t>(length));
    return true;
}

bool writeText(BufferedOutput& out, const char* text) {
    return out.write(text, std::char_traits<char>::length(text));
}

}  // namespace

bool levelFitsFile(const Level& level, std::string& error) {
    const std::vector<Level::Object>& objects = level.objects();
    if (objects.size() > kMaxLevelEntries) {
        error = "the level has " + std::to_string(objects.size()) + " objects, more than the " +
                std::to_string(kMaxLevelEntries) + " a level file may hold";
        return false;
    }
    if (level.width() < 1 || level.width() > kMaxLevelCoordinate) {
        error = "the level's width, " + std::to_string(level.width()) +
                " pixels, is not from 1 to " + std::to_string(kMaxLevelCoordinate);
        return false;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const SDL_Rect& r = objects[i].rect;
        if ((objects[i].kind == kSolidBlock && (r.w < 1 || r.h < 1)) || !rectFits(r)) {
            error = "object " + std::to_string(i + 1) + " (" + std::to_string(r.x) + ", " +
                    std::to_string(r.y) + ", " + std::to_string(r.w) + " x " + std::to_string(r.h) +
                    ") is empty or lies beyond the ±" + std::to_string(kMaxLevelCoordinate) +
                    " pixels a level file may hold";
            return false;
        }
    }
    const SDL_Point spawn = level.spawn();
    if (!rectFits(SDL_Rect{spawn.x, spawn.y, kPlayerSize, kPlayerSize})) {
        error = "the spawn point (" + std::to_string(spawn.x) + ", " + std::to_string(spawn.y) +
                ") lies beyond the ±" + std::to_string(kMaxLevelCoordinate) +
                " pixels a level file may hold";
        return false;
    }
    return true;
}

bool writeLevelText(const Level& level, BufferedOutput& out) {
    const std::vector<Level::Object>& objects = level.objects();
    const int tile = tileSize(level.width());
    char head[128];
    std::snprintf(head, sizeof head, " \"height\":%d,\n", kScreenHeight / tile);
    if (!writeText(out, "{\n \"compressionlevel\":-1,\n") || !writeText(out, head) ||
        !writeText(out,
                   " \"infinite\":false,\n"
                   " \"layers\":[\n"
                   "  {\n"
                   "   \"draworder\":\"index\",\n"
                   "   \"id\":1,\n"
                   "   \"name\":\"level\",\n"
                   "   \"objects\":[\n")) {
        return false;
    }
    int id = 0;
    for (const Level::Object& object : objects) {
        const bool block = object.kind == kSolidBlock;
        if (!writeObject(out, ++id, block ? kBlockClass : kPowerupClass, object.rect, false,
                         false)) {
            return false;
        }
    }
    const SDL_Point spawn = level.spawn();
    if (!writeObject(out, ++id, kSpawnClass, SDL_Rect{spawn.x, spawn.y, 0, 0}, true, true)) {
        return false;
    }
    char tail[512];
    std::snprintf(tail, sizeof tail,
                  "   ],\n"
                  "   \"opacity\":1,\n"
                  "   \"type\":\"objectgroup\",\n"
                  "   \"visible\":true,\n"
                  "   \"x\":0,\n"
                  "   \"y\":0\n"
                  "  }\n"
                  " ],\n"
                  " \"nextlayerid\":2,\n"
                  " \"nextobjectid\":%d,\n"
                  " \"orientation\":\"orthogonal\",\n"
                  " \"renderorder\":\"right-down\",\n"
                  " \"tiledversion\":\"1.10.2\",\n"
                  " \"tileheight\":%d,\n"
                  " \"tilesets\":[],\n"
                  " \"tilewidth\":%d,\n"
                  " \"type\":\"map\",\n"
                  " \"version\":\"1.10\",\n"
                  " \"width\":%d\n"
                  "}\n",
                  id + 1, tile, tile, level.width() / tile);
    return writeText(out, tail);
}

bool saveLevelFile(const Level& level, const std::string& path, std::string& error) {
    std::string unfit;
    if (!levelFitsFile(level, unfit)) {
        error = "cannot write " + inQuotes(path) + ": " + unfit;
        return false;
    }
    return writeOutputFile(
        path, [&level](BufferedOutput& out) { return writeLevelText(level, out); }, error);
}
