#include "lab/ghost_panel.h"

#include "lab/controls.h"
#include "lab/ghost.h"
#include "lab/lab.h"

#include <imgui.h>

#include <cinttypes>
#include <string>

void drawGhostPanel(Lab& lab) {
    Ghost& ghost = lab.ghost;
    if (!ghost.hasScript && ghost.branchNumber == 0 && !ghost.hasBeforeEdit && !ghost.hasSolution) {
        ImGui::TextDisabled("No ghost yet: --ghost SCRIPT, or a branch (restart or re-record)");
        return;
    }
    ImGui::Checkbox(controlLabel("Show the ghost", Action::kToggleGhost).c_str(),
                    &lab.view.overlays.ghost);
    if (ghost.hasScript) {
        ImGui::SameLine();
        if (ImGui::RadioButton(ghost.scriptName.c_str(), ghost.source == Ghost::Source::kScript)) {
            ghost.source = Ghost::Source::kScript;
        }
    }
    if (ghost.branchNumber != 0) {
        ImGui::SameLine();
        const std::string name = "branch " + std::to_string(ghost.branchNumber);
        if (ImGui::RadioButton(name.c_str(), ghost.source == Ghost::Source::kBranch)) {
            ghost.source = Ghost::Source::kBranch;
        }
    }
    if (ghost.hasBeforeEdit) {
        ImGui::SameLine();
        if (ImGui::RadioButton("before the edit", ghost.source == Ghost::Source::kBeforeEdit)) {
            ghost.source = Ghost::Source::kBeforeEdit;
        }
    }
    if (ghost.hasSolution) {
        ImGui::SameLine();
        if (ImGui::RadioButton("the answer", ghost.source == Ghost::Source::kSolution)) {
            ghost.source = Ghost::Source::kSolution;
        }
    }
    const std::int64_t frame = lab.take.recording.position;
    const FrameState* g = ghost.at(frame);
    const Recording* shown = ghost.shown();
    if (g == nullptr && shown != nullptr && frame <= shown->total()) {
        ImGui::TextDisabled("The ghost's frames are being played up to frame %" PRId64, frame);
        return;
    }
    if (g == nullptr) {
        ImGui::TextDisabled("The ghost's run ends at frame %" PRId64,
                            shown != nullptr ? shown->total() : 0);
        return;
    }
    const FrameState& live = lab.take.recording.current();
    // 64 bits: both may lie near the ends of the int range.
    const std::int64_t dx = std::int64_t{live.posX} - g->posX;
    const std::int64_t dy = std::int64_t{live.posY} - g->posY;
    ImGui::Text("ghost posX %d   posY %d   live - ghost: %+" PRId64 ", %+" PRId64, g->posX, g->posY,
                dx, dy);
    ImGui::Text("ghost velX %.9g   velY %.9g", static_cast<double>(g->velX),
                static_cast<double>(g->velY));
    ImGui::Text("ghost onGround %d   powerTimer %d", g->onGround ? 1 : 0, g->powerTimer);
}
