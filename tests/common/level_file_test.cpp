// The reader of Tiled maps: good maps give the level they draw, in the level's order; every
// refusal names the place and what is wrong; level one's file is the built-in level one.
#include "level_file.h"

#include "entity.h"
#include "exit_status.h"
#include "files.h"
#include "level.h"
#include "temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kUnit = 40;  // pixels, level one's grid unit

// A map of `width` × 12 tiles of 40 pixels around the given layers (JSON text); `extra` adds
// or, since the last of two equal keys counts, replaces map fields.
std::string mapOf(const std::string& layers, const std::string& extra = "", int width = 36) {
    return R"({"compressionlevel":-1,"height":12,"infinite":false,"layers":[)" + layers +
           R"(],"orientation":"orthogonal","renderorder":"right-down","tileheight":40,)"
           R"("tilesets":[],"tilewidth":40,"type":"map","version":"1.10","width":)" +
           std::to_string(width) + extra + "}";
}

std::string objectLayer(const std::string& objects, const std::string& extra = "") {
    return R"({"draworder":"index","id":1,"name":"objects","objects":[)" + objects +
           R"(],"opacity":1,"type":"objectgroup","visible":true,"x":0,"y":0)" + extra + "}";
}

// An object of Tiled 1.9 and later (`class`); `fields` adds or replaces fields.
std::string object(const char* kind, int x, int y, int w, int h, const std::string& fields = "") {
    std::ostringstream out;
    out << R"({"class":")" << kind << R"(","height":)" << h << R"(,"id":1,"name":"","rotation":0,)"
        << R"("visible":true,"width":)" << w << R"(,"x":)" << x << R"(,"y":)" << y << fields << "}";
    return out.str();
}

std::string tileLayer(int width, int height, const std::string& data,
                      const std::string& extra = "") {
    return R"({"data":[)" + data + R"(],"height":)" + std::to_string(height) +
           R"(,"id":2,"name":"tiles","opacity":1,"type":"tilelayer","visible":true,"width":)" +
           std::to_string(width) + R"(,"x":0,"y":0)" + extra + "}";
}

const std::string kMergeProperty = R"(,"properties":[{"name":"merge","type":"bool","value":true}])";

std::string describe(const Level& level) {
    std::ostringstream out;
    out << "width " << level.width() << " spawn " << level.spawn().x << "," << level.spawn().y;
    for (const Level::Object& o : level.objects()) {
        out << (o.kind == kSolidBlock    ? " block "
                : o.kind == kPowerupKind ? " powerup "
                                         : " ? ")
            << o.rect.x << "," << o.rect.y << "," << o.rect.w << "," << o.rect.h;
    }
    return out.str();
}

struct GoodCase {
    const char* name;
    std::string text;
    std::string level;  // as describe() gives it
};

// A 4 × 12 tile layer: only its last two rows hold tiles, a floor with a seam left of a gap.
std::string floorData() {
    std::string data;
    for (int i = 0; i < 40; ++i) {
        data += "0,";
    }
    data += "1,2,0,3,";
    data += "3221225473,1,1,1";  // a flipped tile is a tile
    return data;
}

const std::vector<GoodCase>& goodCases() {
    static const std::vector<GoodCase> cases = {
        {"object layer in its array order",
         mapOf(objectLayer(object("block", 320, 280, 80, 80) + "," +
                           object("powerup", 520, 320, 20, 20) + "," +
                           object("block", 0, 440, 640, 40))),
         "width 1440 spawn 100,100 block 320,280,80,80 powerup 520,320,20,20 block 0,440,640,40"},
        {"Tiled 1.8 type and 1.9 class",
         mapOf(objectLayer(R"({"type":"block","height":40,"id":1,"name":"","rotation":0,)"
                           R"("visible":true,"width":40,"x":0,"y":0},)" +
                           object("block", 40, 0, 40, 40, R"(,"type":"")"))),
         "width 1440 spawn 100,100 block 0,0,40,40 block 40,0,40,40"},
        {"a power-up takes the game's size, whatever its rectangle",
         mapOf(objectLayer(object("powerup", 10, 20, 64, 8))),
         "width 1440 spawn 100,100 powerup 10,20,20,20"},
        {"a power-up as a point",
         mapOf(objectLayer(object("powerup", 10, 20, 0, 0, R"(,"point":true)"))),
         "width 1440 spawn 100,100 powerup 10,20,20,20"},
        {"spawn point", mapOf(objectLayer(object("spawn", 300, 17, 0, 0, R"(,"point":true)"))),
         "width 1440 spawn 300,17"},
        {"whole pixels written as floats; other classes and shapes ignored",
         mapOf(objectLayer(R"({"class":"block","height":40.0,"id":1,"name":"","rotation":0,)"
                           R"("visible":true,"width":40,"x":12.0,"y":-0.0},)" +
                           object("decoration", 1, 2, 3, 4, R"(,"ellipse":true)") + "," +
                           object("", 1, 2, 3, 4) + "," +
                           object("block", 1, 2, 3, 4, R"(,"visible":false)"))),
         "width 1440 spawn 100,100 block 12,0,40,40"},
        {"tiles row by row, each its own block", mapOf(tileLayer(4, 12, floorData()), "", 4),
         "width 160 spawn 100,100 block 0,400,40,40 block 40,400,40,40 block 120,400,40,40 "
         "block 0,440,40,40 block 40,440,40,40 block 80,440,40,40 block 120,440,40,40"},
        {"tiles merged into runs", mapOf(tileLayer(4, 12, floorData(), kMergeProperty), "", 4),
         "width 160 spawn 100,100 block 0,400,80,40 block 120,400,40,40 block 0,440,160,40"},
        {"merge set false",
         mapOf(tileLayer(2, 1, "1,1",
                         R"(,"properties":[{"name":"merge","type":"bool","value":false}])"),
               "", 2),
         "width 80 spawn 100,100 block 0,0,40,40 block 40,0,40,40"},
        {"layers in their order, invisible ones skipped, groups opened",
         mapOf(tileLayer(2, 1, "0,1") + "," +
                   objectLayer(object("block", 5, 5, 5, 5) + "," + object("spawn", 1, 1, 0, 0),
                               R"(,"visible":false)") +
                   R"(,{"id":3,"layers":[)" + objectLayer(object("powerup", 7, 7, 20, 20)) +
                   R"(],"name":"group","opacity":1,"type":"group","visible":true,"x":0,"y":0},)" +
                   R"({"id":4,"layers":[)" + objectLayer(object("block", 9, 9, 9, 9)) +
                   R"(],"name":"hidden","opacity":1,"type":"group","visible":false,"x":0,"y":0},)" +
                   R"({"id":5,"image":"sky.png","name":"sky","type":"imagelayer","visible":true})",
               "", 2),
         "width 80 spawn 100,100 block 40,0,40,40 powerup 7,7,20,20"},
        {"a map with no layers at all", mapOf(""), "width 1440 spawn 100,100"},
        {"a layer that is hidden is not read further",
         mapOf(tileLayer(2, 1, "1", R"(,"visible":false)") + "," +
               objectLayer(object("block", 0, 0, 0, 40), R"(,"visible":false)")),
         "width 1440 spawn 100,100"},
        {"a byte-order mark and the Tiled 1.8 layout",
         "\xEF\xBB\xBF" +
             mapOf(objectLayer(object("block", 1, 2, 3, 4)), R"(,"tiledversion":"1.8.2")"),
         "width 1440 spawn 100,100 block 1,2,3,4"},
    };
    return cases;
}

TEST(LevelFile, ReadsGoodMaps) {
    for (const GoodCase& c : goodCases()) {
        std::string error;
        const std::optional<Level> level = parseLevelText(c.text, error);
        ASSERT_TRUE(level.has_value()) << c.name << ": " << error;
        EXPECT_EQ(describe(*level), c.level) << c.name;
    }
}

struct BadCase {
    const char* name;
    std::string text;
    std::string error;
};

std::string tiles(std::size_t count) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i) {
        data += i == 0 ? "1" : ",0";
    }
    return data;
}

const std::vector<BadCase>& badCases() {
    static const std::vector<BadCase> cases = {
        {"JSON syntax", "{\n  \"height\": 12,\n  \"width\" 36\n}",
         "line 3, column 12: syntax error while parsing object separator - unexpected number "
         "literal; expected ':'"},
        {"empty file", "",
         "line 1, column 1: syntax error while parsing value - unexpected end of input; expected "
         "'[', '{', or a literal"},
        {"not an object", "[1, 2]", "not a Tiled map: the file holds an array, not a JSON object"},
        {"a number", "5", "not a Tiled map: the file holds 5, not a JSON object"},
        {"a tileset", mapOf("", R"(,"type":"tileset")"), "type: a Tiled tileset, not a map"},
        {"missing field", mapOf(objectLayer(R"({"class":"block","x":1,"y":2,"height":3})")),
         "layers[0].objects[0].width: missing"},
        {"mistyped field",
         mapOf(objectLayer(object("block", 1, 2, 3, 4) + "," +
                           object("block", 1, 2, 3, 4, R"(,"width":"3")"))),
         "layers[0].objects[1].width: expected a number, found the string '3'"},
        {"mistyped map field", mapOf("", R"(,"tilewidth":[40])"),
         "tilewidth: expected a number, found an array"},
        {"isometric", mapOf("", R"(,"orientation":"isometric")"),
         "orientation: 'isometric' maps are not supported; the map must be orthogonal"},
        {"infinite", mapOf("", R"(,"infinite":true)"),
         "infinite: infinite maps are not supported; make the map finite in its properties"},
        {"chunked", mapOf(R"({"chunks":[],"height":12,"id":1,"type":"tilelayer","width":36})"),
         "layers[0].chunks: chunked tile data is not supported; save the layer in CSV format"},
        {"base64",
         mapOf(R"({"data":"AAAA","encoding":"base64","height":1,"type":"tilelayer","width":1})"),
         "layers[0].encoding: 'base64' tile data is not supported; save the layer in CSV format"},
        {"compressed",
         mapOf(R"({"compression":"zlib","data":[1],"height":1,"type":"tilelayer","width":1})"),
         "layers[0].compression: compressed tile data ('zlib') is not supported; save the layer "
         "in CSV format"},
        {"data as a string", mapOf(R"({"data":"1,1","height":1,"type":"tilelayer","width":2})"),
         "layers[0].data: encoded tile data is not supported; save the layer in CSV format"},
        {"too few tiles", mapOf(tileLayer(3, 2, "1,1,1,1,1")),
         "layers[0].data: 5 tiles for a layer of 3 × 2"},
        {"a bad tile number", mapOf(tileLayer(3, 1, "1,-1,1")),
         "layers[0].data[1]: expected a tile number, found -1"},
        {"half a pixel", mapOf(objectLayer(object("block", 1, 2, 3, 4, R"(,"x":12.5)"))),
         "layers[0].objects[0].x: 12.5 is not a whole number"},
        {"a rotated block", mapOf(objectLayer(object("block", 1, 2, 3, 4, R"(,"rotation":90)"))),
         "layers[0].objects[0].rotation: rotated objects are not supported, found 90"},
        {"an ellipse block", mapOf(objectLayer(object("block", 1, 2, 3, 4, R"(,"ellipse":true)"))),
         "layers[0].objects[0]: a block must be a rectangle, found an ellipse"},
        {"a point block", mapOf(objectLayer(object("block", 1, 2, 0, 0, R"(,"point":true)"))),
         "layers[0].objects[0]: a block must be a rectangle, found a point"},
        {"a polygon spawn",
         mapOf(objectLayer(object("spawn", 1, 2, 0, 0, R"(,"polygon":[{"x":0,"y":0}])"))),
         "layers[0].objects[0]: a spawn must be a rectangle or a point, found a polygon"},
        {"a template", mapOf(objectLayer(object("block", 1, 2, 3, 4, R"(,"template":"a.tx")"))),
         "layers[0].objects[0].template: objects from templates are not supported; detach the "
         "template in Tiled"},
        {"zero width", mapOf(objectLayer(object("block", 1, 2, 0, 4))),
         "layers[0].objects[0].width: must be at least 1, found 0"},
        {"negative height", mapOf(objectLayer(object("block", 1, 2, 3, -4))),
         "layers[0].objects[0].height: must be at least 1, found -4"},
        {"outside the exact range", mapOf(objectLayer(object("block", 8388609, 2, 3, 4))),
         "layers[0].objects[0].x: 8388609 is outside the ±8388608 in which the game's "
         "arithmetic is exact"},
        {"an edge outside the exact range", mapOf(objectLayer(object("block", 8388600, 2, 9, 4))),
         "layers[0].objects[0].width: the block's right edge reaches 8388609, outside the "
         "±8388608 in which the game's arithmetic is exact"},
        {"too wide", mapOf("", "", 209716),
         "width: 209716 tiles of 40 pixels make 8388640 pixels, more than the 8388608 in which "
         "the game's arithmetic is exact"},
        {"too tall", mapOf("", R"(,"height":13)"),
         "height: 13 tiles of 40 pixels make 520 pixels, more than the window's 480"},
        {"tiles not square", mapOf("", R"(,"tileheight":32)"),
         "tileheight: 32 differs from tilewidth 40; tiles must be square"},
        {"two spawn points",
         mapOf(objectLayer(object("spawn", 1, 2, 0, 0)) + "," +
               objectLayer(object("block", 1, 2, 3, 4) + "," + object("spawn", 5, 6, 0, 0))),
         "layers[1].objects[1]: a second spawn point; the first is layers[0].objects[0]"},
        {"a layer without a type", mapOf(R"({"objects":[],"visible":true})"),
         "layers[0].type: missing"},
        {"a layer offset", mapOf(objectLayer("", R"(,"offsetx":4)")),
         "layers[0].offsetx: layer offsets are not supported, found 4"},
        {"merge not a boolean",
         mapOf(tileLayer(1, 1, "1",
                         R"(,"properties":[{"name":"merge","type":"string","value":"yes"}])")),
         "layers[0].properties[0].value: the property merge must be true or false, found the "
         "string 'yes'"},
        {"a problem inside a group",
         mapOf(R"({"layers":[)" + objectLayer(object("block", 1, 2, 3, 4, R"(,"y":null)")) +
               R"(],"type":"group","visible":true})"),
         "layers[0].layers[0].objects[0].y: expected a number, found null"},
        {"too many tiles", mapOf(tileLayer(1000001, 1, tiles(1000001))),
         "layers[0].data[1000000]: more than 1000000 objects and tiles"},
        {"control bytes are echoed safely", "{\n\"a\":\x1b\xff}",
         "line 2, column 5: syntax error while parsing value - invalid literal; last read: "
         "'\"a\":<U+001B>'"},
        {"bytes that are not UTF-8 are echoed safely", "{\n\"a\":tru\xff}",
         "line 2, column 8: syntax error while parsing value - invalid literal; last read: "
         "'\"a\":tru\\xff'"},
        {"the end of the input", "{\"layers\":[",
         "line 1, column 12: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
    };
    return cases;
}

TEST(LevelFile, RefusesBadMapsWithWhereAndWhat) {
    for (const BadCase& c : badCases()) {
        std::string error;
        const std::optional<Level> level = parseLevelText(c.text, error);
        EXPECT_FALSE(level.has_value()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(LevelFile, NamesTheFileAndGivesTheStatus) {
    const support::TempFolder folder;
    const std::string bad = folder.file("bad.tmj").string();
    ASSERT_TRUE(support::writeFile(bad, mapOf("", R"(,"infinite":true)")));
    Failure failure;
    EXPECT_FALSE(readLevelFile(bad, failure).has_value());
    EXPECT_EQ(failure.status, kExitBadInput);
    EXPECT_EQ(failure.message, bad +
                                   ": infinite: infinite maps are not supported; make the map "
                                   "finite in its properties");

    const std::string missing = folder.file("missing.tmj").string();
    EXPECT_FALSE(readLevelFile(missing, failure).has_value());
    EXPECT_EQ(failure.status, kExitFailure);
    EXPECT_EQ(failure.message, missing + ": No such file or directory");
}

TEST(LevelFile, LevelOnesFileIsTheBuiltInLevelOne) {
    Failure failure;
    const std::optional<Level> level = readLevelFile(LEVELS_DIR "/level-one.tmj", failure);
    ASSERT_TRUE(level.has_value()) << failure.message;
    EXPECT_EQ(describe(*level), describe(buildLevelOne(kUnit)));
}

}  // namespace
