// The Sweep tab's content: the parameter, its range, the goals and the frames; the sweep's
// progress and its Cancel; then its picture, a click on which tries the value under it, and a
// line for each value with its cells.
#include "lab/lab.h"
#include "lab/panel_painter.h"
#include "lab/sweep_tab.h"
#include "lab/sweeps.h"
#include "motion.h"
#include "sweep/sweep_picture.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

constexpr float kFieldWidth = 200.0f;      // pixels
constexpr float kGoalLinesHeight = 48.0f;  // pixels: three lines of goals

namespace {

bool paramName(void*, int index, const char** name) {
    *name = kMotionParams[index].name;
    return true;
}

void drawFields(Lab& lab, SweepTab& tab) {
    ImGui::SetNextItemWidth(kFieldWidth);
    ImGui::Combo("parameter", &tab.param, paramName, nullptr, kMotionParamCount);
    ImGui::SetNextItemWidth(kFieldWidth);
    ImGui::InputTextWithHint("range A..B:STEP", "600..1000:100", &tab.range);
    ImGui::InputTextMultiline("goals, one a line", &tab.goalLines,
                              ImVec2(kFieldWidth, kGoalLinesHeight));
    ImGui::Checkbox("and each object", &tab.each);
    ImGui::SetNextItemWidth(kFieldWidth);
    ImGui::InputInt("frames at most", &tab.maxFrames, 10, 100);
    if (tab.busy()) {
        if (ImGui::Button("Cancel")) {
            tab.cancel(lab);
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(tab.progress().c_str());
    } else if (ImGui::Button("Sweep")) {
        tab.start(lab);
    }
}

// The picture at the width there is, a click on it trying the value under the pointer.
void drawPicture(Lab& lab, SweepTab& tab) {
    PanelPainter::Picture& shown = tab.shown;
    const float width = ImGui::GetContentRegionAvail().x;
    const float scale = width / static_cast<float>(kSweepPictureWidth);
    const ImVec2 size(width, static_cast<float>(kSweepPictureHeight) * scale);
    shown = {tab.picture(), ImGui::GetCursorScreenPos(), size};
    if (ImGui::InvisibleButton("picture", size)) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        std::size_t row = 0;
        if (tab.rowAt(static_cast<int>((mouse.x - shown.at.x) / scale),
                      static_cast<int>((mouse.y - shown.at.y) / scale), row)) {
            tab.tryRow(lab, row);
        }
    }
    PanelPainter::addPicture(*ImGui::GetWindowDrawList(), shown);
}

// A value's cells: each goal with a script with its frames, then the goals without one grouped
// by what is proven of them, "none within 40 (proven): touch 1, touch 3".
std::string rowText(const SweepTable& table, std::size_t row) {
    std::string text = table.rowName(row) + ":";
    std::vector<std::pair<std::string, std::string>> unreached;  // proof, goals
    for (std::size_t goal = 0; goal < table.goals.size(); ++goal) {
        const GoalCell& cell = table.goalCells[row][goal];
        const std::string frames = goalCellFrames(cell);
        const std::string proof = goalCellProof(cell);
        if (!frames.empty()) {
            text += " " + table.goals[goal] + " " + frames + " " + proof + ";";
            continue;
        }
        auto same = std::find_if(unreached.begin(), unreached.end(),
                                 [&](const auto& group) { return group.first == proof; });
        if (same == unreached.end()) {
            unreached.emplace_back(proof, table.goals[goal]);
        } else {
            same->second += ", " + table.goals[goal];
        }
    }
    for (const auto& [proof, goals] : unreached) {
        text += " " + proof + ": " + goals + ";";
    }
    text.pop_back();
    return text;
}

void drawRows(Lab& lab, SweepTab& tab) {
    const SweepTable& table = tab.rows()->table;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        ImGui::PushID(static_cast<int>(row));
        if (ImGui::SmallButton("try")) {
            tab.tryRow(lab, row);
        }
        ImGui::PopID();
        ImGui::SameLine();
        ImGui::TextWrapped("%s", rowText(table, row).c_str());
    }
}

}  // namespace

void drawSweepTab(Lab& lab) {
    SweepTab& tab = sweepTab(lab);
    drawFields(lab, tab);
    if (tab.rows() == nullptr) {
        ImGui::TextDisabled("The fewest frames to each goal for each value, as platform-sweep");
        return;
    }
    ImGui::Separator();
    if (tab.picture() != nullptr) {
        drawPicture(lab, tab);
    }
    drawRows(lab, tab);
}
