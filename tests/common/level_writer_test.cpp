// Levels written as Tiled maps read back as the same level: every level in levels/ (tile
// layers come back as the blocks they made), and levels at the edges of what a file may hold;
// a level that could not be read back is refused and leaves no file.
#include "common/level_writer.h"

#include "common/level_file.h"
#include "entity.h"
#include "files.h"
#include "level.h"
#include "same_level.h"
#include "temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes the level to a file, reads it back with the game's reader and compares.
void roundTrip(const Level& level) {
    // A failed ASSERT returns from this helper only, so a caller's loop goes on to its next level;
    // the caller's SCOPED_TRACE tells which level failed.
    support::TempFolder folder;
    const std::string path = folder.file("written.tmj").string();
    std::string error;
    ASSERT_TRUE(saveLevelFile(level, path, error)) << error;
    Failure failure;
    const std::optional<Level> back = readLevelFile(path, failure);
    // On failure the whole written file is printed, because the reader's message alone would not
    // show what the writer produced.
    ASSERT_TRUE(back.has_value()) << failure.message << "\n" << support::readFile(path);
    support::expectSameLevel(*back, level);
}

TEST(LevelWriter, EveryLevelInTheLevelsFolderReadsBackAsItself) {
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LEVELS_DIR)) {
        if (entry.path().extension() != ".tmj") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        Failure failure;
        const std::optional<Level> level = readLevelFile(entry.path().string(), failure);
        ASSERT_TRUE(level.has_value()) << failure.message;
        roundTrip(*level);
        ++levels;
    }
    // A folder without maps would run the loop zero times and pass unnoticed; this lower bound
    // rules that out, and more levels can be added without touching it.
    EXPECT_GE(levels, 6);
}

TEST(LevelWriter, LevelsAtTheEdgesOfAFileReadBackAsThemselves) {
    // Extreme values that must still be accepted. With a limit of 8388608 and a player of 40
    // pixels, the far spawn has x = 8388568, so the player's right edge falls exactly on the
    // limit. The last level lists one block twice, and both entries have to survive the trip.
    const struct {
        const char* name;
        Level level;
    } cases[] = {
        {"level one", buildLevelOne(40)},
        {"no objects, a width of one pixel, the spawn at the far corner",
         Level({}, 1, SDL_Point{kMaxLevelCoordinate - kPlayerSize, -kMaxLevelCoordinate})},
        {"a width that is no multiple of the grid unit",
         Level({{kSolidBlock, SDL_Rect{0, 440, 1441, 40}}}, 1441, SDL_Point{100, 100})},
        {"objects out to the coordinate limit, a one-pixel block, overlapping objects",
         Level({{kSolidBlock, SDL_Rect{-kMaxLevelCoordinate, -kMaxLevelCoordinate, 1, 1}},
                {kPowerupKind,
                 SDL_Rect{kMaxLevelCoordinate - kPowerupSize, 0, kPowerupSize, kPowerupSize}},
                {kSolidBlock,
                 SDL_Rect{0, -kMaxLevelCoordinate, kMaxLevelCoordinate, kMaxLevelCoordinate}},
                {kSolidBlock,
                 SDL_Rect{0, -kMaxLevelCoordinate, kMaxLevelCoordinate, kMaxLevelCoordinate}}},
               kMaxLevelCoordinate, SDL_Point{0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        roundTrip(c.level);
    }
}

TEST(LevelWriter, ALevelThatWouldNotReadBackIsRefusedAndLeavesNoFile) {
    // Each message is a fragment of the expected error, with objects counted from 1. The block at
    // x = 8388608 ends one pixel past the limit, as does the player spawned at y = 8388569
    // (8388569 + 40 = 8388609). In the second case the zero-sized powerup comes first, yet the
    // error must name object 2, the block. The wide block ends at -4 + 8388609 = 8388605, inside
    // the limit, so only a check of the width itself can refuse it.
    const struct {
        const char* name;
        Level level;
        const char* message;
    } cases[] = {
        {"a block past the coordinate limit",
         Level({{kSolidBlock, SDL_Rect{kMaxLevelCoordinate, 0, 1, 1}}}, 1440, SDL_Point{0, 0}),
         "object 1 (8388608, 0, 1 x 1) is empty or lies beyond the ±8388608 pixels"},
        {"an empty block",
         Level({{kPowerupKind, SDL_Rect{0, 0, 0, 0}}, {kSolidBlock, SDL_Rect{5, 6, 0, 3}}}, 1440,
               SDL_Point{0, 0}),
         "object 2 (5, 6, 0 x 3) is empty"},
        {"a spawn point whose player reaches past the limit",
         Level({}, 1440, SDL_Point{0, kMaxLevelCoordinate - kPlayerSize + 1}),
         "the spawn point (0, 8388569) lies beyond"},
        {"a block wider than the limit, though its edges lie within it",
         Level({{kSolidBlock, SDL_Rect{-4, 0, kMaxLevelCoordinate + 1, 1}}}, 1440, SDL_Point{0, 0}),
         "object 1 (-4, 0, 8388609 x 1) is empty or lies beyond"},
        {"no width", Level({}, 0, SDL_Point{0, 0}), "the level's width, 0 pixels, is not from 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the emptiness check below speaks for this case alone.
        support::TempFolder folder;
        const std::string path = folder.file("refused.tmj").string();
        std::string error;
        EXPECT_FALSE(saveLevelFile(c.level, path, error));
        EXPECT_NE(error.find("cannot write '" + path + "': "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Looks at the whole folder rather than at the path, so a leftover under a temporary name
        // fails too.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    }
}

TEST(LevelWriter, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    support::TempFolder folder;
    // A folder already holds the name to be written, which makes the first save fail; the second
    // fails because its parent folder does not exist.
    std::filesystem::create_directory(folder.file("taken"));
    std::string error;
    EXPECT_FALSE(saveLevelFile(buildLevelOne(40), folder.file("taken").string(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(saveLevelFile(buildLevelOne(40), folder.file("gone/level.tmj").string(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // The count does not descend into subfolders: the one entry allowed is the folder made above.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
