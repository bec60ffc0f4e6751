// The level's edit history: undo and redo give back the exact level, object for object and in
// its order, and with it the exact run; a drag is one edit; an edit that changes nothing is none;
// the level is unsaved exactly when it differs from the one saved.
#include "lab/level_history.h"

#include "common/frame_state.h"
#include "common/script.h"
#include "edit_cases.h"
#include "entity.h"
#include "lab/recording.h"
#include "lab/recording_file.h"
#include "lab/whole_run.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test builds its own LevelHistory from level one, calls its edits, and reads the result
// back, so no state passes between tests. The level is compared as one line of text from describe,
// which the tests either match whole or search for a part. The first test also plays one fixed
// take through the level after each edit and compares the runs with sameRun, then walks the
// history back to its start and forward again against the kept steps.
constexpr int kUnit = 40;  // pixels, level one's grid unit

// Objects are written in list order, so equal texts mean the same order as well as the same
// rectangles. A kind other than kSolidBlock reads as a powerup.
std::string describe(const LevelHistory& history) {
    std::string text =
        "spawn " + std::to_string(history.spawn().x) + "," + std::to_string(history.spawn().y);
    for (const Level::Object& o : history.objects()) {
        text += (o.kind == kSolidBlock ? " block " : " powerup ") + std::to_string(o.rect.x) + "," +
                std::to_string(o.rect.y) + "," + std::to_string(o.rect.w) + "," +
                std::to_string(o.rect.h);
    }
    return text;
}

// Five runs of 60 + 1 + 129 + 1 + 20 = 211 frames. A script that fails to parse is reported but
// does not stop the test, since gtest's ASSERT macros need a function returning void.
Recording powerUpTake() {
    std::vector<KeyRun> runs;
    ScriptError error;
    EXPECT_TRUE(parseScript("60 -\n1 RJS\n129 RS\n1 RJS\n20 RS\n", runs, error)) << error.message;
    bool cut = false;
    return takeOfScript(runs, {}, kMaxRecordingFrames, cut);
}

// The sizes are compared first so that b[i] stays in range; a run that merely begins like the
// other is not the same.
bool sameRun(const std::vector<FrameState>& a, const std::vector<FrameState>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameState(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

TEST(LevelHistory, UndoAndRedoGiveBackTheExactLevelAndRun) {
    LevelHistory history(buildLevelOne(kUnit));
    const Recording take = powerUpTake();
    // What the history held after one edit; steps[0] is the level before the first.
    struct Step {
        std::string level;
        std::vector<FrameState> run;
        std::uint64_t serial;
    };
    std::vector<Step> steps;
    const auto keep = [&] {
        steps.push_back(
            {describe(history), playWholeTake(*history.level(), take), history.serial()});
    };
    keep();
    // Each edit works on the level the ones before it left, so an index means the order at that
    // moment.
    const std::vector<void (*)(LevelHistory&)> edits = {
        [](LevelHistory& h) {
            h.place(0, SDL_Rect{360, 280, 80, 80});
        },
        [](LevelHistory& h) {
            h.place(0, SDL_Rect{360, 280, 120, 40});
        },
        [](LevelHistory& h) {
            h.add(6, Level::Object{kSolidBlock, SDL_Rect{400, 380, 40, 60}});
        },
        [](LevelHistory& h) {
            // Put at the front, this shifts the rest up by one: remove(2) then takes the block
            // that began at index 1. Its 5 by 5 becomes 20 by 20.
            h.add(0, Level::Object{kPowerupKind, SDL_Rect{300, 380, 5, 5}});
        },
        [](LevelHistory& h) { h.remove(2); },
        [](LevelHistory& h) { h.reorder(3, 0); },
        [](LevelHistory& h) { h.reorder(0, 5); },
        [](LevelHistory& h) {
            h.moveSpawn(SDL_Point{140, 60});
        },
    };
    for (const auto& edit : edits) {
        edit(history);
        keep();
    }
    // The second index of reorder counts in the list with the object already taken out: reorder(3,
    // 0) brings 0,440,640,40 to the front, and reorder(0, 5) leaves it sixth, before the last
    // block.
    EXPECT_EQ(steps.back().level,
              "spawn 140,60 powerup 300,380,20,20 block 360,280,120,40 block 240,360,40,80 "
              "block 800,440,640,40 powerup 520,320,20,20 block 0,440,640,40 "
              "block 400,380,40,60");
    // An edit without effect would let the undo checks below pass without proving anything.
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_NE(steps[i].level, steps[i - 1].level) << "edit " << i;
    }
    for (std::size_t i = steps.size() - 1; i > 0; --i) {
        ASSERT_NE(history.undo(), nullptr);
        EXPECT_EQ(describe(history), steps[i - 1].level);
        // The serial comes back with the level: undo and redo restore the old number instead of
        // giving a new one.
        EXPECT_EQ(history.serial(), steps[i - 1].serial);
        EXPECT_TRUE(sameRun(playWholeTake(*history.level(), take), steps[i - 1].run)) << i;
    }
    EXPECT_EQ(history.undo(), nullptr);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        ASSERT_NE(history.redo(), nullptr);
        EXPECT_EQ(describe(history), steps[i].level);
        EXPECT_EQ(history.serial(), steps[i].serial);
        EXPECT_TRUE(sameRun(playWholeTake(*history.level(), take), steps[i].run)) << i;
    }
    EXPECT_EQ(history.redo(), nullptr);
}

TEST(LevelHistory, ADragIsOneEditAndAnEditThatChangesNothingIsNone) {
    LevelHistory history(buildLevelOne(kUnit));
    const std::string start = describe(history);
    // The last argument ties calls into one drag: the three with 7 make one edit and the two with
    // 8 another, so two undos take back all five calls.
    history.place(5, SDL_Rect{521, 320, 20, 20}, 7);
    history.place(5, SDL_Rect{530, 300, 20, 20}, 7);
    history.place(5, SDL_Rect{540, 290, 20, 20}, 7);
    history.moveSpawn(SDL_Point{90, 100}, 8);
    history.moveSpawn(SDL_Point{80, 100}, 8);
    EXPECT_NE(describe(history).find("spawn 80,100"), std::string::npos);
    EXPECT_NE(describe(history).find("powerup 540,290,20,20"), std::string::npos);
    history.undo();
    // Back to 100, where the drag began, not to the 90 it passed through.
    EXPECT_NE(describe(history).find("spawn 100,100"), std::string::npos);
    history.undo();
    EXPECT_EQ(describe(history), start);
    EXPECT_FALSE(history.canUndo());

    // Nothing changed: no edit, and the edit undone can still be made again.
    history.place(0, SDL_Rect{320, 280, 80, 80});
    history.reorder(2, 2);
    history.moveSpawn(SDL_Point{100, 100});
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());

    // A drag that comes back to where it started leaves no edit behind.
    history.place(1, SDL_Rect{170, 360, 40, 80}, 9);
    history.place(1, SDL_Rect{160, 360, 40, 80}, 9);
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(describe(history), start);

    // A second drag of the same object is an edit of its own.
    history.place(1, SDL_Rect{170, 360, 40, 80}, 10);
    // With a new number the move from 170 to 180 stands alone, so one undo stops at 170 and not at
    // the first 160.
    history.place(1, SDL_Rect{180, 360, 40, 80}, 11);
    history.undo();
    EXPECT_NE(describe(history).find("block 170,360,40,80"), std::string::npos);
}

TEST(LevelHistory, APowerUpKeepsItsOwnSize) {
    LevelHistory history(buildLevelOne(kUnit));
    // Position is taken from the rectangle given, but its 80 by 3 is dropped for 20 by 20.
    history.place(5, SDL_Rect{500, 300, 80, 3});
    history.add(6, Level::Object{kPowerupKind, SDL_Rect{10, 20, 0, 0}});
    EXPECT_NE(describe(history).find("powerup 500,300,20,20 powerup 10,20,20,20"),
              std::string::npos);
    const Level::Object& added = history.level()->objects()[6];
    EXPECT_EQ(added.rect.w, kPowerupSize);
}

TEST(LevelHistory, UnsavedExactlyWhileTheLevelDiffersFromTheOneSaved) {
    LevelHistory history(buildLevelOne(kUnit));
    EXPECT_FALSE(history.unsaved());
    history.remove(0);
    EXPECT_TRUE(history.unsaved());
    history.undo();
    // The level the history was built with counts as saved without a call to markSaved.
    EXPECT_FALSE(history.unsaved());
    history.remove(1);
    history.markSaved();
    EXPECT_FALSE(history.unsaved());
    history.place(0, SDL_Rect{0, 0, 40, 40}, 3);
    EXPECT_TRUE(history.unsaved());
    history.undo();
    EXPECT_FALSE(history.unsaved());
    // This undo goes back past the save, to before the removal, so the level differs from the
    // saved one again until redo returns to it.
    history.undo();
    EXPECT_TRUE(history.unsaved());
    history.redo();
    EXPECT_FALSE(history.unsaved());
}

}  // namespace
