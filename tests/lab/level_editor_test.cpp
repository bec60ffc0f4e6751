// The mouse in the lab's edit mode, in world pixels: selecting, moving, resizing by a corner,
// dragging out a new block and moving the spawn point, by whole pixels and to the grid; each
// drag one edit; the level kept one that a level file holds.
#include "lab/level_editor.h"

#include "common/level_file.h"
#include "constants.h"
#include "entity.h"
#include "level.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kUnit = 40;  // pixels, level one's grid unit

std::string rectText(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h);
}

class Editor : public ::testing::Test {
  protected:
    LevelEditor editor{buildLevelOne(kUnit), kUnit};

    // A drag of the mouse through the points, pressed at the first and released at the last.
    void drag(const std::vector<SDL_Point>& points) {
        editor.press(points.front());
        for (const SDL_Point& at : points) {
            editor.drag(at);
        }
        editor.release(points.back());
    }
    std::string object(std::size_t index) const {
        return rectText(editor.history.objects()[index].rect);
    }
};

TEST_F(Editor, ADragMovesTheObjectUnderTheMouseByWholePixelsOrToTheGrid) {
    drag({{330, 290}, {331, 290}, {370, 301}});
    EXPECT_EQ(editor.selected, 0u);
    EXPECT_EQ(object(0), "360,291,80,80");
    editor.snap = true;
    drag({{370, 300}, {381, 291}});
    EXPECT_EQ(object(0), "360,280,80,80");
    editor.undo();
    editor.undo();
    EXPECT_EQ(object(0), "320,280,80,80");
    EXPECT_FALSE(editor.history.canUndo());

    // The power-up moves too, and keeps its size.
    editor.snap = false;
    drag({{525, 325}, {505, 300}});
    EXPECT_EQ(editor.selected, 5u);
    EXPECT_EQ(object(5), "500,295,20,20");
}

TEST_F(Editor, ACornerOfTheSelectedBlockResizesItTheCornerAcrossStaying) {
    editor.select(0);
    EXPECT_EQ(editor.cornerNear({404, 356}), 2);
    EXPECT_EQ(editor.cornerNear({406, 356}), -1);
    drag({{403, 358}, {443, 398}});
    EXPECT_EQ(object(0), "320,280,120,120");
    editor.snap = true;
    drag({{320, 280}, {345, 305}});
    EXPECT_EQ(object(0), "360,320,80,80");
    // Past the corner across, the block keeps a pixel each way.
    editor.snap = false;
    drag({{360, 320}, {900, 900}});
    EXPECT_EQ(object(0), "439,399,1,1");
    // A power-up has no corners to take.
    editor.select(5);
    EXPECT_EQ(editor.cornerNear({520, 320}), -1);
}

TEST_F(Editor, APressOnEmptySpaceDragsOutANewBlockLastInTheOrder) {
    editor.press({600, 100});
    editor.drag({600, 130});
    EXPECT_FALSE(editor.newBlock().has_value());  // no width yet
    editor.drag({640, 140});
    ASSERT_TRUE(editor.newBlock().has_value());
    EXPECT_EQ(rectText(*editor.newBlock()), "600,100,40,40");
    editor.drag({590, 90});
    editor.release({590, 90});
    ASSERT_EQ(editor.history.objects().size(), 7u);
    EXPECT_EQ(editor.history.objects()[6].kind, kSolidBlock);
    EXPECT_EQ(object(6), "590,90,10,10");
    EXPECT_EQ(editor.selected, 6u);
    editor.undo();
    EXPECT_EQ(editor.history.objects().size(), 6u);
    EXPECT_EQ(editor.selected, LevelEditor::kNone);

    // To the grid, from any corner; a click adds nothing and selects nothing.
    editor.snap = true;
    drag({{645, 95}, {603, 139}});
    EXPECT_EQ(object(6), "600,80,40,40");
    drag({{700, 30}, {700, 30}});
    EXPECT_EQ(editor.history.objects().size(), 7u);
    EXPECT_EQ(editor.selected, LevelEditor::kNone);
}

TEST_F(Editor, TheLastObjectInTheOrderHoldingThePointIsTheOneTaken) {
    editor.history.add(6, Level::Object{kSolidBlock, SDL_Rect{300, 300, 100, 20}});
    EXPECT_EQ(editor.objectAt({350, 310}), 6u);
    EXPECT_EQ(editor.objectAt({350, 330}), 0u);
    EXPECT_EQ(editor.objectAt({400, 310}), LevelEditor::kNone);  // edges are half open
}

TEST_F(Editor, TheSpawnMarkerMovesTheSpawnPoint) {
    drag({{110, 139}, {150, 120}});
    EXPECT_TRUE(editor.spawnSelected);
    EXPECT_EQ(editor.history.spawn().x, 140);
    EXPECT_EQ(editor.history.spawn().y, 81);
    editor.undo();
    EXPECT_EQ(editor.history.spawn().x, 100);
    EXPECT_TRUE(editor.spawnSelected);
}

TEST_F(Editor, ThePanelsEditsAndWhatUndoSelects) {
    editor.select(4);
    editor.moveInOrder(1);
    EXPECT_EQ(editor.selected, 1u);
    EXPECT_EQ(object(1), "800,440,640,40");
    editor.place(SDL_Rect{800, 420, 640, 0});
    EXPECT_EQ(object(1), "800,420,640,1");
    editor.remove();
    EXPECT_EQ(editor.selected, LevelEditor::kNone);
    editor.addPowerup({300, 200});
    EXPECT_EQ(editor.selected, 5u);
    EXPECT_EQ(object(5), "290,190,20,20");
    editor.undo();  // the power-up added
    EXPECT_EQ(editor.selected, LevelEditor::kNone);
    editor.undo();  // the removal
    EXPECT_EQ(editor.selected, 1u);
    editor.undo();  // the rectangle typed
    editor.undo();  // the move in the order
    EXPECT_EQ(editor.selected, 4u);
    EXPECT_EQ(object(4), "800,440,640,40");
    editor.redo();
    EXPECT_EQ(editor.selected, 1u);
}

TEST_F(Editor, TheLevelStaysOneAFileHolds) {
    drag({{330, 290}, {kMaxLevelCoordinate, -kMaxLevelCoordinate}});
    EXPECT_EQ(object(0), std::to_string(kMaxLevelCoordinate - 80) + "," +
                             std::to_string(-kMaxLevelCoordinate) + ",80,80");
    editor.place(SDL_Rect{0, 0, kMaxLevelCoordinate + 5, -3});
    EXPECT_EQ(object(0), "0,0," + std::to_string(kMaxLevelCoordinate) + ",1");
    editor.moveSpawn({kMaxLevelCoordinate, 0});
    EXPECT_EQ(editor.history.spawn().x, kMaxLevelCoordinate - kPlayerSize);
}

}  // namespace
