#include "ghost_panel.h"

#include "controls.h"
#include "ghost.h"
#include "lab.h"

#include <imgui.h>

#include <cinttypes>

void drawGhostPanel(Lab& lab) {
    if (!ImGui::CollapsingHeader("Ghost", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    Ghost& ghost = lab.ghost;
    if (!ghost.hasScript && !ghost.hasPreviousTake) {
        ImGui::TextDisabled("No ghost yet: --ghost SCRIPT, or restart or re-record");
        return;
    }
    ImGui::Checkbox(controlLabel("Show the ghost", Action::kToggleGhost).c_str(),
                    &lab.overlays.ghost);
    if (ghost.hasScript) {
        ImGui::SameLine();
        if (ImGui::RadioButton(ghost.scriptName.c_str(), ghost.source == Ghost::Source::kScript)) {
            ghost.source = Ghost::Source::kScript;
        }
    }
    if (ghost.hasPreviousTake) {
        ImGui::SameLine();
        if (ImGui::RadioButton("the previous take", ghost.source == Ghost::Source::kPreviousTake)) {
            ghost.source = Ghost::Source::kPreviousTake;
        }
    }
    const std::int64_t frame = lab.recording.position;
    const FrameState* g = ghost.at(frame);
    if (g == nullptr) {
        ImGui::TextDisabled("The ghost's run ends at frame %" PRId64, ghost.shown()->total());
        return;
    }
    const FrameState& live = lab.recording.current();
    // 64 bits: both may lie near the ends of the int range.
    const std::int64_t dx = std::int64_t{live.posX} - g->posX;
    const std::int64_t dy = std::int64_t{live.posY} - g->posY;
    ImGui::Text("ghost posX %d   posY %d   live - ghost: %+" PRId64 ", %+" PRId64, g->posX, g->posY,
                dx, dy);
    ImGui::Text("ghost velX %.9g   velY %.9g", static_cast<double>(g->velX),
                static_cast<double>(g->velY));
    ImGui::Text("ghost onGround %d   powerTimer %d", g->onGround ? 1 : 0, g->powerTimer);
}
