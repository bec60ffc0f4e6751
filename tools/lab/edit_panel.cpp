#include "lab/edit_panel.h"

#include "entity.h"
#include "lab/checks_panel.h"
#include "lab/controls.h"
#include "lab/edit_mode.h"
#include "lab/lab.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cinttypes>
#include <initializer_list>
#include <string>

constexpr float kNumbersWidth = 260.0f;          // pixels, four numbers side by side
constexpr float kNumberWidth = 110.0f;           // pixels, one number
const ImVec4 kUnsaved{1.0f, 0.75f, 0.2f, 1.0f};  // amber, as a changed parameter

namespace {

// The width of an input that the texts `after` follow on its row, each with an item's spacing
// (a button's text with its frame's padding too), so that the row ends at the panel's edge
// whether the scroll bar is shown or not.
float widthBefore(std::initializer_list<const char*> after, bool buttons = false) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float taken = 0.0f;
    for (const char* text : after) {
        taken += style.ItemSpacing.x + ImGui::CalcTextSize(text).x +
                 (buttons ? 2.0f * style.FramePadding.x : 0.0f);
    }
    return ImGui::GetContentRegionAvail().x - taken;
}

void drawSelection(Lab& lab, LevelEditor& editor) {
    const std::vector<Level::Object>& objects = editor.history.objects();
    if (editor.selected < objects.size()) {
        const Level::Object& object = objects[editor.selected];
        const bool block = object.kind == kSolidBlock;
        ImGui::Text("%s %zu of %zu in the level's order", block ? "Block" : "Power-up",
                    editor.selected + 1, objects.size());
        int rect[4] = {object.rect.x, object.rect.y, object.rect.w, object.rect.h};
        ImGui::SetNextItemWidth(kNumbersWidth);
        if (block ? ImGui::InputInt4("x y w h", rect, ImGuiInputTextFlags_EnterReturnsTrue)
                  : ImGui::InputInt2("x y", rect, ImGuiInputTextFlags_EnterReturnsTrue)) {
            editor.place(SDL_Rect{rect[0], rect[1], rect[2], rect[3]});
        }
        int place = static_cast<int>(editor.selected) + 1;
        ImGui::SetNextItemWidth(kNumberWidth);
        if (ImGui::InputInt("place in the order", &place, 1, 1,
                            ImGuiInputTextFlags_EnterReturnsTrue)) {
            editor.moveInOrder(place < 1 ? 0 : static_cast<std::size_t>(place - 1));
        }
        ImGui::SameLine();
        if (ImGui::Button(controlLabel("Delete", Action::kDeleteObject).c_str())) {
            lab.perform(Action::kDeleteObject);
        }
    } else {
        ImGui::TextDisabled("Click an object to select it, drag on empty space for a block");
    }
    const SDL_Point at = editor.history.spawn();
    int spawn[2] = {at.x, at.y};
    ImGui::SetNextItemWidth(kNumbersWidth / 2.0f);
    if (ImGui::InputInt2("spawn point", spawn, ImGuiInputTextFlags_EnterReturnsTrue)) {
        editor.moveSpawn(SDL_Point{spawn[0], spawn[1]});
    }
    ImGui::SameLine();
    if (ImGui::Button("Add power-up")) {
        const int cameraX = lab.take.recording.current().cameraX;
        editor.addPowerup(SDL_Point{cameraX + lab.core.screenWidth / 2, lab.core.screenHeight / 2});
    }
}

void drawReplay(Lab& lab) {
    const WholeRun& run = lab.editMode.wholeRun;
    if (run.busy()) {
        const double done = run.framesTotal() > 0 ? static_cast<double>(run.framesDone()) /
                                                        static_cast<double>(run.framesTotal())
                                                  : 1.0;
        char text[96];
        std::snprintf(text, sizeof text, "re-playing %" PRId64 " of %" PRId64 " frames",
                      run.framesDone(), run.framesTotal());
        ImGui::ProgressBar(static_cast<float>(done), ImVec2(-1.0f, 0.0f), text);
    }
}

void drawSolve(Lab& lab) {
    SolveHere& solve = lab.editMode.solve;
    ImGui::Separator();
    constexpr const char* kGoalLabel = "goal";
    constexpr const char* kFramesLabel = "frames at most";
    ImGui::SetNextItemWidth(widthBefore({kGoalLabel, kFramesLabel}) - kNumberWidth -
                            ImGui::GetStyle().ItemSpacing.x);
    ImGui::InputTextWithHint(kGoalLabel, "posX >= 1200 and onGround == 1", &solve.goalText);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kNumberWidth);
    ImGui::InputInt(kFramesLabel, &solve.maxFrames, 10, 100);
    if (solve.busy()) {
        if (ImGui::Button("Stop the search")) {
            solve.stop();
            lab.view.message = "the search was stopped";
        }
        ImGui::SameLine();
        ImGui::Text("frame %d searched, %" PRIu64 " states", solve.frameSearched(),
                    solve.statesKept());
    } else {
        const std::string solveFrom =
            "Solve from here (frame " + std::to_string(lab.take.recording.position) + ")";
        if (ImGui::Button(solveFrom.c_str())) {
            lab.playback.mode = Lab::Mode::kPaused;
            solve.start(lab);
        }
        if (solve.hasAnswer()) {
            ImGui::SameLine();
            const std::string takeIt = "Take it from frame " + std::to_string(solve.answerFrom());
            if (ImGui::Button(takeIt.c_str())) {
                solve.takeAnswer(lab);
            }
        }
    }
}

void drawSaves(Lab& lab) {
    EditMode& edit = lab.editMode;
    if (edit.unsaved()) {
        ImGui::TextColored(kUnsaved, "The level has edits not saved");
    }
    std::string error;
    if (ImGui::Button("Save level (Ctrl+S)")) {
        if (!edit.saveLevel(lab, error)) {
            lab.view.message = error;
        }
    }
    ImGui::SameLine();
    constexpr const char* kSaveAs = "Save level as";
    ImGui::SetNextItemWidth(widthBefore({kSaveAs}, true));
    const bool entered = ImGui::InputTextWithHint("##saveas", "new-level.tmj", &edit.saveAsPath,
                                                  ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if ((ImGui::Button(kSaveAs) || entered) && !edit.saveAsPath.empty()) {
        if (!edit.saveLevelAs(lab, edit.saveAsPath, error)) {
            lab.view.message = error;
        }
    }
}

}  // namespace

void drawEditPanel(Lab& lab) {
    EditMode& edit = lab.editMode;
    bool on = edit.on;
    if (ImGui::Checkbox(controlLabel("Edit mode", Action::kEditLevel).c_str(), &on)) {
        lab.perform(Action::kEditLevel);
    }
    if (edit.on && edit.editor) {
        LevelEditor& editor = *edit.editor;
        ImGui::SameLine();
        ImGui::Checkbox(controlLabel("Snap to the grid", Action::kToggleSnap).c_str(),
                        &editor.snap);
        ImGui::SameLine();
        if (ImGui::Button("Undo (Ctrl+Z)")) {
            editor.undo();
        }
        ImGui::SameLine();
        if (ImGui::Button("Redo (Ctrl+Y)")) {
            editor.redo();
        }
        drawSelection(lab, editor);
    }
    drawReplay(lab);
    drawChecksSection(lab);
    drawSolve(lab);
    drawSaves(lab);
}
