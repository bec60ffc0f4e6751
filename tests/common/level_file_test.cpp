// The reader of Tiled maps: good maps give the level they draw, in the level's order; every
// refusal names the place and what is wrong; level one's file is the built-in level one.
#include "common/level_file.h"

#include "common/exit_status.h"
#include "entity.h"
#include "files.h"
#include "level.h"
#include "temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The default map of 36 tiles is 36 * 40 = 1440 pixels wide, the width in many of the expected
// texts below.
constexpr int kUnit = 40;  // pixels, level one's grid unit

// A map of `width` × 12 tiles of 40 pixels around the given layers (JSON text); `extra` adds
// or, since the last of two equal keys counts, replaces map fields.
std::string mapOf(const std::string& layers, const std::string& extra = "", int width = 36) {
    // `extra` lands after the last field, so it must start with its own comma. `layers` goes
    // inside the array as it is, so callers put the commas between layers themselves. Twelve rows
    // of 40 pixels make 480, exactly the window's height, which is why a height of 13 is enough to
    // be refused.
    return R"({"compressionlevel":-1,"height":12,"infinite":false,"layers":[)" + layers +
           R"(],"orientation":"orthogonal","renderorder":"right-down","tileheight":40,)"
           R"("tilesets":[],"tilewidth":40,"type":"map","version":"1.10","width":)" +
           std::to_string(width) + extra + "}";
}

// `objects` is JSON text with its commas already in place. `extra` starts with a comma and comes
// last, so `,"visible":false` overrides the true written before it.
std::string objectLayer(const std::string& objects, const std::string& extra = "") {
    return R"({"draworder":"index","id":1,"name":"objects","objects":[)" + objects +
           R"(],"opacity":1,"type":"objectgroup","visible":true,"x":0,"y":0)" + extra + "}";
}

// An object of Tiled 1.9 and later (`class`); `fields` adds or replaces fields.
std::string object(const char* kind, int x, int y, int w, int h, const std::string& fields = "") {
    // Positions and sizes are whole numbers here, so a fraction, a string or a null has to come
    // through `fields`, as in `,"x":12.5`. Every object gets id 1, so maps with several objects
    // also show that repeated ids are accepted.
    std::ostringstream out;
    out << R"({"class":")" << kind << R"(","height":)" << h << R"(,"id":1,"name":"","rotation":0,)"
        << R"("visible":true,"width":)" << w << R"(,"x":)" << x << R"(,"y":)" << y << fields << "}";
    return out.str();
}

// The declared size is written independently of `data`, so a case can make them disagree: a 3 by 2
// layer given five numbers must be refused for lacking the sixth. The size is also independent of
// the map's own.
std::string tileLayer(int width, int height, const std::string& data,
                      const std::string& extra = "") {
    return R"({"data":[)" + data + R"(],"height":)" + std::to_string(height) +
           R"(,"id":2,"name":"tiles","opacity":1,"type":"tilelayer","visible":true,"width":)" +
           std::to_string(width) + R"(,"x":0,"y":0)" + extra + "}";
}

// Passed as a tile layer's `extra`. It joins neighbouring tiles of one row into a single block,
// but leaves rows apart: two full rows of four tiles would give two blocks of 160 by 40, not one
// of 160 by 80.
const std::string kMergeProperty = R"(,"properties":[{"name":"merge","type":"bool","value":true}])";

// Puts the whole level on one line, so that one string comparison checks the width, the spawn
// point and each object's kind, rectangle and position in the order. An unexpected kind is written
// as "?", which no expected text contains.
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

// Only the first tile is set: tiles(3) gives "1,0,0". A huge layer built from this yields at most
// one block, so its cases turn on the layer's size or on the number of entries, not on many
// blocks.
std::string tiles(std::size_t count) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i) {
        data += i == 0 ? "1" : ",0";
    }
    return data;
}

// The layer inside `groups` group layers, each the first of its group.
std::string inGroups(std::size_t groups, const std::string& layer) {
    // Zero groups give the layer unchanged, and one gives a group whose "layers" array holds just
    // that layer. The loops write all the openings, then as many closings, so the text stays
    // balanced at whatever depth is asked for.
    std::string text;
    for (std::size_t i = 0; i < groups; ++i) {
        text += R"({"type":"group","visible":true,"layers":[)";
    }
    text += layer;
    for (std::size_t i = 0; i < groups; ++i) {
        text += "]}";
    }
    return text;
}

// The path of the first layer inside `groups` group layers.
std::string pathInGroups(std::size_t groups) {
    // There is one step more than there are groups, because the innermost layer has its own index:
    // two groups give "layers[0].layers[0].layers[0]".
    std::string path = "layers[0]";
    for (std::size_t i = 0; i < groups; ++i) {
        path += ".layers[0]";
    }
    return path;
}

// A tile layer wider (or taller) than the exact range at 40 pixels a tile, holding one tile.
constexpr int kBeyondRange = 209716;  // tiles: 8,388,640 pixels
// A single row, whose right edge lies at columns * 40. kBeyondRange is the smallest count that
// passes the limit: 209715 tiles reach 8388600, within 8388608, and 209716 reach 8388640.
std::string wideLayer(int columns) {
    return tileLayer(columns, 1, tiles(static_cast<std::size_t>(columns)));
}
// The same in one column, so that the bottom edge passes the limit while the right edge stays at
// 40.
std::string tallLayer(int rows) {
    return tileLayer(1, rows, tiles(static_cast<std::size_t>(rows)));
}

// `name` only labels a failure. `level` is compared as a whole string, so the spacing and the
// order of the objects count.
struct GoodCase {
    const char* name;
    std::string text;
    std::string level;  // as describe() gives it
};

// A 4 × 12 tile layer: only its last two rows hold tiles, a floor with a seam left of a gap.
std::string floorData() {
    // Forty zeros are ten empty rows of four, which puts the first tiles at y = 10 * 40 = 400. In
    // that row the 0 in third place is the gap, so its blocks stand at x 0, 40 and 120.
    std::string data;
    for (int i = 0; i < 40; ++i) {
        data += "0,";
    }
    data += "1,2,0,3,";
    // The flipped tile's number is larger than a signed 32-bit integer can hold (2147483647), so
    // the reader must take tile numbers in a wider or unsigned type.
    data += "3221225473,1,1,1";  // a flipped tile is a tile
    return data;
}

// The table is built on the first call, when kMergeProperty is already initialised. At namespace
// scope it would depend on the order of definitions. The reference stays valid until the program
// ends.
const std::vector<GoodCase>& goodCases() {
    // Maps without a spawn object must give the spawn point 100,100. The width comes from the
    // map's own field, not from its layers: 2 tiles give 80 pixels even with objects elsewhere.
    // Hidden layers are skipped before their contents are checked, so the case with one tile
    // number for two places and a block of zero width still reads. The 100000 nested arrays under
    // an ignored field must not count towards the limit of 100 nested layers, which 99 groups and
    // their object layer just meet.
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
        {"layers as deep as a map may nest them",
         mapOf(inGroups(99, objectLayer(object("block", 1, 2, 3, 4)))),
         "width 1440 spawn 100,100 block 1,2,3,4"},
        {"a deep nesting inside a field the reader does not look into",
         mapOf(objectLayer(object("block", 1, 2, 3, 4)),
               R"(,"editorsettings":)" + std::string(100000, '[') + std::string(100000, ']')),
         "width 1440 spawn 100,100 block 1,2,3,4"},
        {"spawn points in a hidden layer are not counted",
         mapOf(objectLayer(object("spawn", 3, 4, 0, 0) + "," + object("spawn", 5, 6, 0, 0),
                           R"(,"visible":false)") +
               "," + objectLayer(object("spawn", 7, 8, 0, 0))),
         "width 1440 spawn 7,8"},
        {"a byte-order mark and the Tiled 1.8 layout",
         "\xEF\xBB\xBF" +
             mapOf(objectLayer(object("block", 1, 2, 3, 4)), R"(,"tiledversion":"1.8.2")"),
         "width 1440 spawn 100,100 block 1,2,3,4"},
    };
    return cases;
}

// A refused map ends the test at once, because describe needs a level and dereferencing an empty
// optional is undefined. A wrong level is only noted, so the remaining maps are still read.
TEST(LevelFile, ReadsGoodMaps) {
    for (const GoodCase& c : goodCases()) {
        std::string error;
        const std::optional<Level> level = parseLevelText(c.text, error);
        ASSERT_TRUE(level.has_value()) << c.name << ": " << error;
        EXPECT_EQ(describe(*level), c.level) << c.name;
    }
}

// `error` is the complete message. It holds no file name, because parseLevelText sees only text;
// readLevelFile puts the path in front.
struct BadCase {
    const char* name;
    std::string text;
    std::string error;
};

// Faults in the JSON itself are placed by line and column, faults in the map by the path of the
// field, such as layers[0].objects[1].width, with indexes from 0. Each text is otherwise a map
// that would read, or is short enough to show its one fault, so the message can only come from the
// intended check.
const std::vector<BadCase>& badCases() {
    // Columns count from 1 and name the last character read: `{"width":` takes 9, so 100000 digits
    // end at column 100009. At the end of the input the column is one past the text, 12 for the 11
    // characters of `{"layers":[`. Quoted input is cut to 40 characters and an ellipsis, a leading
    // minus sign or quotation mark included, which is why 39 repeated characters follow one. An
    // object's edges are checked as well as its corner: 8388600 is in range, but with a width of 9
    // the right edge reaches 8388609.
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
        {"a long bad token is cut as field values are",
         "{\"width\":" + std::string(100000, '7') + "}",
         "line 1, column 100009: number overflow parsing '" + std::string(40, '7') + "…'"},
        {"a long malformed number is cut too", "{\"width\":-" + std::string(100000, '7') + "ex}",
         "line 1, column 100012: syntax error while parsing value - invalid number; expected '+', "
         "'-', or digit after exponent; last read: '-" +
             std::string(39, '7') + "…'"},
        {"a long bad string is cut, and what was expected stays",
         "{\"" + std::string(100000, 'k') + "\x01\":1}",
         "line 1, column 100003: syntax error while parsing object key - invalid string: control "
         "character U+0001 (SOH) must be escaped to \\\\u0001; last read: '\"" +
             std::string(39, 'k') + "…'; expected string literal"},
        {"a string among the tiles", mapOf(tileLayer(3, 1, R"(1,"2",1)")),
         "layers[0].data[1]: expected a tile number, found the string '2'"},
        {"an object among the tiles", mapOf(tileLayer(3, 1, R"(1,1,{"gid":1})")),
         "layers[0].data[2]: expected a tile number, found an object"},
        {"an array among the tiles", mapOf(tileLayer(2, 1, "[1],1")),
         "layers[0].data[0]: expected a tile number, found an array"},
        {"objects that are not an array",
         mapOf(R"({"objects":"nope","type":"objectgroup","visible":true})"),
         "layers[0].objects: expected an array of objects, found the string 'nope'"},
        {"a group's layers that are not an array",
         mapOf(R"({"layers":{"type":"tilelayer"},"type":"group","visible":true})"),
         "layers[0].layers: expected an array of layers, found an object"},
        {"properties that are not an array", mapOf(objectLayer("", R"(,"properties":7)")),
         "layers[0].properties: expected an array of properties, found 7"},
        {"layers nested deeper than a map may nest them", mapOf(inGroups(100, objectLayer(""))),
         pathInGroups(100) + ": layers nested more than 100 deep (groups within groups)"},
        {"much deeper, refused at the same depth", mapOf(inGroups(2000, objectLayer(""))),
         pathInGroups(100) + ": layers nested more than 100 deep (groups within groups)"},
        {"the first tile layer out of range, by its height before a wider one",
         mapOf(tileLayer(2, 1, "1,1") + "," + tallLayer(kBeyondRange) + "," +
               wideLayer(kBeyondRange + 1)),
         "layers[1].height: the layer's bottom edge reaches 8388640, outside the ±8388608 in "
         "which the game's arithmetic is exact"},
        {"the first tile layer out of range, by its width before a taller one",
         mapOf(wideLayer(kBeyondRange) + "," + tallLayer(kBeyondRange + 1)),
         "layers[0].width: the layer's right edge reaches 8388640, outside the ±8388608 in "
         "which the game's arithmetic is exact"},
        {"a tile layer out of range in a hidden group is not the first",
         mapOf(R"({"type":"group","visible":false,"layers":[)" + wideLayer(kBeyondRange + 1) +
               "]}," + wideLayer(kBeyondRange)),
         "layers[1].width: the layer's right edge reaches 8388640, outside the ±8388608 in "
         "which the game's arithmetic is exact"},
        {"a spawn point in a hidden layer is not the first",
         mapOf(objectLayer(object("spawn", 1, 2, 0, 0)) + "," +
               objectLayer(object("spawn", 3, 4, 0, 0) + "," + object("spawn", 5, 6, 0, 0),
                           R"(,"visible":false)") +
               "," + objectLayer(object("spawn", 7, 8, 0, 0))),
         "layers[2].objects[0]: a second spawn point; the first is layers[0].objects[0]"},
    };
    return cases;
}

// Where a map has several faults, the expected message fixes which one is reported. Of two tile
// layers out of range it is the first in the map's order, whichever reaches further, and layers in
// hidden groups do not count. The layer of 1000001 tiles is also too wide, yet must be refused for
// its count, at index 1000000, the first entry over the limit. With 2000 groups the path is the
// same as with 100, because reading stops at the limit.
TEST(LevelFile, RefusesBadMapsWithWhereAndWhat) {
    for (const BadCase& c : badCases()) {
        // A fresh string for each map, so that a message left by the previous one cannot pass for
        // this one's.
        std::string error;
        const std::optional<Level> level = parseLevelText(c.text, error);
        EXPECT_FALSE(level.has_value()) << c.name;
        // Checked even if the map was wrongly accepted, so the report also shows whether any
        // message was given.
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// The least of a few timings of reading the map, in seconds.
double readingSeconds(const std::string& text) {
    double least = 0.0;
    // Other work on the machine can only add time, so the least of three runs is closest to the
    // real cost.
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const std::optional<Level> level = parseLevelText(text, error);
        // The clock is read before the check below and before the level is destroyed at the end of
        // the round, so neither counts as reading time.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(level.has_value()) << error;
        // The first run has to set the value: the initial 0.0 would win every comparison and make
        // each map seem to cost nothing.
        least = run == 0 ? took.count() : std::min(least, took.count());
    }
    return least;
}

// Reading costs the same for each object however deep its layer sits: objects inside groups as
// deep as a map may nest them read in about the time of the same objects in a layer of the map.
TEST(LevelFile, DeepGroupsReadInTheTimeOfAFlatMap) {
    // Enough objects for the reading to be measurable, and well under the limit of 1000000 objects
    // and tiles.
    constexpr int kObjects = 50000;
    std::string objects;
    for (int i = 0; i < kObjects; ++i) {
        // The remainder keeps x between 0 and 999, far inside the exact range, however many
        // objects are asked for.
        objects += (i == 0 ? "" : ",") + object("block", i % 1000, 2, 3, 4);
    }
    const double flat = readingSeconds(mapOf(objectLayer(objects)));
    // One group fewer than the limit, because the object layer is itself a level of nesting. The
    // map texts are built before readingSeconds starts its clock. If the flat map takes 0.1 s, the
    // deep one may take up to 0.25 s; the fixed 0.05 s keeps very short timings from failing on
    // noise.
    const double deep = readingSeconds(mapOf(inGroups(kMaxLayerDepth - 1, objectLayer(objects))));
    // Generous, for a busy machine: reading them did take five times as long.
    EXPECT_LT(deep, 2.0 * flat + 0.05) << "flat " << flat << " s, deep " << deep << " s";
}

// The two statuses tell a file that was read and refused from one that could not be opened.
// Scripts that run the tools can tell these apart, so the status is checked along with the
// message.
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
    // The same Failure is used again, so both its status and its message must be replaced, not
    // kept from the refusal above.
    EXPECT_FALSE(readLevelFile(missing, failure).has_value());
    EXPECT_EQ(failure.status, kExitFailure);
    EXPECT_EQ(failure.message, missing + ": No such file or directory");
}

// A file larger than a level may be is refused by its size, naming it, not read until memory
// runs out: an endless device, and a file of a gigabyte (sparse, so that it costs no disk).
TEST(LevelFile, RefusesAFileLargerThanALevelMayBe) {
    const support::TempFolder folder;
    const std::string huge = folder.file("huge.tmj").string();
    ASSERT_TRUE(support::writeFile(huge, "{"));
    // Extends the single brace with zero bytes to 1073741824 bytes, four times the 268435456 that
    // a level file may hold.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    // The device reports no useful size, so the limit has to be applied to the bytes as they
    // arrive; a check of the file's size alone would let it through. Writing std::string out gives
    // both elements the one type the braced list needs.
    for (const std::string& path : {std::string("/dev/zero"), huge}) {
        Failure failure;
        EXPECT_FALSE(readLevelFile(path, failure).has_value()) << path;
        EXPECT_EQ(failure.status, kExitBadInput) << path;
        EXPECT_EQ(failure.message, path + ": more than 256 MiB, the most a level file may hold");
    }
    // The message spells the limit out as 256 MiB, so this ties the constant to that wording: a
    // new limit must change both.
    EXPECT_EQ(kMaxLevelBytes, std::size_t{256} << 20);
}

// Guards against the map file and the code drifting apart. Comparing descriptions covers the
// width, the spawn point and every object in order, and the order matters because goals name
// objects by number.
TEST(LevelFile, LevelOnesFileIsTheBuiltInLevelOne) {
    Failure failure;
    // LEVELS_DIR must be a string literal, since it is joined to the file name by placing the two
    // side by side.
    const std::optional<Level> level = readLevelFile(LEVELS_DIR "/level-one.tmj", failure);
    ASSERT_TRUE(level.has_value()) << failure.message;
    EXPECT_EQ(describe(*level), describe(buildLevelOne(kUnit)));
}

}  // namespace
