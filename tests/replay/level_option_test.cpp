// --level: the replay tool plays a level drawn in Tiled, draws it in its picture, and refuses a
// bad map before any frame.
#include "picture.h"
#include "picture_compare.h"
#include "tool_fixture.h"

#include <string>

using namespace replay_test;

namespace {

constexpr std::uint32_t kSky = support::argb(0, 0, 100);       // the game's background
constexpr std::uint32_t kGreen = support::argb(0, 255, 0);     // blocks
constexpr std::uint32_t kYellow = support::argb(255, 255, 0);  // the power-up
constexpr int kTile = 40;                                      // pixels

std::string level(const char* name) {
    return "--level " + quote(fs::path(kLevelsDir) / name);
}

}  // namespace

TEST_F(ReplayTool, RefusesABadLevelBeforeAnyFrame) {
    const fs::path map = capture / "bad.tmj";
    writeFile(map, R"({"orientation":"isometric","infinite":false,"layers":[]})");
    const ToolRun result =
        run("--level " + quote(map) + " --png " + quote(work / "path.png"), "10 R\n");
    EXPECT_EQ(result.status, kStatusBadInput);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "platform-replay: " + map.string() +
                              ": orientation: 'isometric' maps are not supported; the map must be "
                              "orthogonal\n");
    EXPECT_TRUE(workEntries().empty());

    const ToolRun missing = run("--level " + quote(capture / "none.tmj"), "10 R\n");
    EXPECT_EQ(missing.status, kStatusFailure);
    EXPECT_EQ(missing.err, "platform-replay: " + (capture / "none.tmj").string() +
                               ": No such file or directory\n");
}

TEST_F(ReplayTool, NeverWritesOverTheLevel) {
    const fs::path map = work / "copy.tmj";
    writeFile(map, readFile(fs::path(kLevelsDir) / "ledge.tmj"));
    const ToolRun result = run("--level " + quote(map) + " --png " + quote(map), "10 R\n");
    EXPECT_EQ(result.status, kStatusBadInput);
    const std::string quoted = "'" + map.string() + "'";
    EXPECT_EQ(result.err, "platform-replay: --png " + quoted + " is the level " + quoted +
                              "; an output never replaces an input\n");
    EXPECT_EQ(readFile(map), readFile(fs::path(kLevelsDir) / "ledge.tmj"));
}

// The tile floor's picture, pixel for pixel: its tiles as the map lays them out, the power-up,
// and the one frame's outline at the spawn point.
TEST_F(ReplayTool, DrawsATileLevelInItsPicture) {
    const ToolRun result =
        run(level("tile-floor.tmj") + " --png " + quote(work / "tiles.png"), "1 -\n");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string error;
    const std::optional<support::Picture> picture = support::loadPng(work / "tiles.png", &error);
    ASSERT_TRUE(picture.has_value()) << error;
    support::Expected expected(36 * kTile, 480, kSky);
    for (int column = 0; column < 36; ++column) {
        if (column < 16 || column >= 19) {
            expected.fill(SDL_Rect{column * kTile, 11 * kTile, kTile, kTile}, kGreen);
        }
        if (column >= 24 && column < 30) {
            expected.fill(SDL_Rect{column * kTile, 10 * kTile, kTile, kTile}, kGreen);
        }
        if (column >= 8 && column < 12) {
            expected.fill(SDL_Rect{column * kTile, 8 * kTile, kTile, kTile}, kGreen);
        }
    }
    expected.fill(SDL_Rect{1300, 360, 20, 20}, kYellow);
    expected.fill(SDL_Rect{160, 300, kTile, kTile}, support::Expected::kAnyColour);
    EXPECT_TRUE(support::samePicture(*picture, expected));
}

// A level wider than the picture can be: the picture spans the path with a margin, and says
// so when the path alone is wider still.
TEST_F(ReplayTool, DrawsTheSpanTheRunCoversOfALongLevel) {
    const ToolRun shortRun =
        run(level("long.tmj") + " --png " + quote(work / "short.png"), "60 -\n100 R\n");
    ASSERT_EQ(shortRun.status, 0) << shortRun.err;
    EXPECT_EQ(shortRun.err, "");
    std::string error;
    const std::optional<support::Picture> part = support::loadPng(work / "short.png", &error);
    ASSERT_TRUE(part.has_value()) << error;
    const std::vector<std::string> rows = lines(shortRun.out);
    const int lastX = std::stoi(support::fields(rows.back())[2]);
    // From the spawn at x 100, less the 320-pixel margin (stopped at the level's edge), to the
    // path's right end, the player's width and the margin.
    EXPECT_EQ(part->width, lastX + kTile + 320);
    EXPECT_EQ(part->height, 480);

    const fs::path map = capture / "flat.tmj";
    writeFile(map,
              R"({"height":12,"infinite":false,"layers":[{"objects":[)"
              R"({"class":"block","height":40,"id":1,"rotation":0,"width":40000,"x":0,"y":440}],)"
              R"("type":"objectgroup","visible":true}],"orientation":"orthogonal",)"
              R"("tileheight":40,"tilewidth":40,"type":"map","width":1000})");
    const ToolRun longRun =
        run("--level " + quote(map) + " --last --png " + quote(work / "long.png"), "6000 R\n");
    ASSERT_EQ(longRun.status, 0) << longRun.err;
    const int endX = std::stoi(support::fields(lines(longRun.out).back())[2]);
    ASSERT_GT(endX + kTile + 320, 16384);
    EXPECT_EQ(longRun.err, "platform-replay: the paths cover x 0 to " +
                               std::to_string(endX + kTile + 320) +
                               "; the picture shows x 0 to 16384\n");
    const std::optional<support::Picture> cut = support::loadPng(work / "long.png", &error);
    ASSERT_TRUE(cut.has_value()) << error;
    EXPECT_EQ(cut->width, 16384);
}
