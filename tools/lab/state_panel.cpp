#include "lab/state_panel.h"

#include "common/key_state.h"
#include "constants.h"
#include "lab/controls.h"
#include "lab/lab.h"

#include <imgui.h>

#include <cinttypes>
#include <cstdio>
#include <string>

const ImVec4 kLitKey{0.1f, 0.7f, 0.2f, 1.0f};  // red, green, blue, alpha
const ImVec4 kUnlitKey{0.25f, 0.25f, 0.25f, 1.0f};
const ImVec4 kReadOnly{0.2f, 0.45f, 0.8f, 1.0f};
const ImVec4 kReadWrite{0.8f, 0.3f, 0.2f, 1.0f};
const ImU32 kViewInputsBackground = IM_COL32(0, 0, 0, 170);
const ImU32 kViewLit = IM_COL32(40, 230, 80, 255);
const ImU32 kViewUnlit = IM_COL32(120, 120, 120, 255);
const ImU32 kViewText = IM_COL32(255, 255, 255, 255);
constexpr float kLampWidth = 28.0f;        // pixels
constexpr float kViewInputsMargin = 6.0f;  // pixels from the view's corner

namespace {

const char* modeName(Lab::Mode mode) {
    switch (mode) {
        case Lab::Mode::kLive:
            return "LIVE";
        case Lab::Mode::kPlay:
            return "PLAY";
        case Lab::Mode::kPaused:
            return "PAUSED";
    }
    return "";
}

unsigned keysShown(const Recording& recording) {
    return recording.position > 0 ? recording.keysOf(recording.position) : 0u;
}

// A key lamp: a button while the frame's keys may be set from it, else a plain lamp that a
// pointer over it changes nothing of.
void keyLamp(Lab& lab, const GameKey& key, unsigned held) {
    const bool lit = (held & key.bit) != 0;
    const char name[] = {key.letter, '\0'};
    const ImVec4& colour = lit ? kLitKey : kUnlitKey;
    if (!lab.keysEditable()) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float height = ImGui::GetFrameHeight();
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + kLampWidth, at.y + height),
                                                  ImGui::GetColorU32(colour));
        const ImVec2 text = ImGui::CalcTextSize(name);
        ImGui::GetWindowDrawList()->AddText(
            ImVec2(at.x + (kLampWidth - text.x) / 2.0f, at.y + (height - text.y) / 2.0f),
            ImGui::GetColorU32(ImGuiCol_Text), name);
        ImGui::Dummy(ImVec2(kLampWidth, height));
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_Button, colour);
    if (ImGui::Button(name, ImVec2(kLampWidth, 0.0f))) {
        lab.setFrameKeys(held ^ key.bit);
    }
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Click: frame %" PRId64 " %s %c, played again (a re-record)",
                          lab.take.recording.position, lit ? "without" : "with", key.letter);
    }
}

}  // namespace

void drawPanelTop(Lab& lab) {
    const Recording& recording = lab.take.recording;
    ImGui::Text("Frame %" PRId64 " / %" PRId64 "   on %s", recording.position, recording.total(),
                lab.take.levelName.c_str());
    if (recording.played() < recording.total()) {
        ImGui::SameLine();
        ImGui::TextDisabled("(%" PRId64 " played)", recording.played());
    }
    const bool readOnly = lab.playback.edit == Lab::Edit::kReadOnly;
    ImGui::PushStyleColor(ImGuiCol_Button, readOnly ? kReadOnly : kReadWrite);
    if (ImGui::Button(
            controlLabel(readOnly ? "READ-ONLY" : "READ-WRITE", Action::kToggleEdit).c_str())) {
        lab.perform(Action::kToggleEdit);
    }
    ImGui::PopStyleColor();
    ImGui::SameLine();
    ImGui::Text("%s   speed %s   rerecords %" PRId64, modeName(lab.playback.mode),
                kSpeeds[lab.playback.speed].name, recording.rerecords);
    const unsigned held = keysShown(recording);
    ImGui::TextUnformatted("Keys");
    for (const GameKey& key : kGameKeys) {
        ImGui::SameLine();
        keyLamp(lab, key, held);
    }
    std::int64_t picked = 0;
    if (lab.view.timeline.draw(recording, picked)) {
        lab.seekTo(picked);
    }
    if (lab.playback.seekTarget >= 0) {
        const float share = static_cast<float>(recording.played()) /
                            static_cast<float>(std::max<std::int64_t>(lab.playback.seekTarget, 1));
        char text[64];
        std::snprintf(text, sizeof text, "playing to frame %" PRId64, lab.playback.seekTarget);
        ImGui::ProgressBar(share, ImVec2(-1.0f, 0.0f), text);
    } else if (lab.files.job.busy()) {
        const float share =
            static_cast<float>(lab.files.job.framesDone()) /
            static_cast<float>(std::max<std::int64_t>(lab.files.job.framesTotal(), 1));
        const std::string text = "saving to " + lab.files.job.path();
        ImGui::ProgressBar(share, ImVec2(-1.0f, 0.0f), text.c_str());
    } else {
        // What the last action said, where the user looks whichever tab is open; one longer
        // than the line shows whole under the pointer.
        ImGui::TextUnformatted(lab.view.message.c_str());
        if (ImGui::IsItemHovered() && !lab.view.message.empty()) {
            ImGui::SetTooltip("%s", lab.view.message.c_str());
        }
    }
}

void drawStateFields(Lab& lab) {
    const FrameState& s = lab.take.recording.current();
    ImGui::Text("posX %d   posY %d   camera x %d", s.posX, s.posY, s.cameraX);
    ImGui::Text("velX %.9g", static_cast<double>(s.velX));
    ImGui::Text("velY %.9g", static_cast<double>(s.velY));
    ImGui::Text("onGround %d   hitCeiling %d", s.onGround ? 1 : 0, s.hitCeiling ? 1 : 0);
    ImGui::Text("sprinting %d   sprintJump %d", s.sprinting ? 1 : 0, s.sprintJump ? 1 : 0);
    ImGui::Text("powerTimer %d", s.powerTimer);
}

void drawViewInputs(Lab& lab) {
    if (!lab.view.overlays.inputs) {
        return;
    }
    const Recording& recording = lab.take.recording;
    char frame[32];
    std::snprintf(frame, sizeof frame, "%" PRId64 "  ", recording.position);
    const unsigned held = keysShown(recording);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::CalcTextSize(frame);
    const ImVec2 letter = ImGui::CalcTextSize("L");
    const float keysWidth =
        2.0f * letter.x * static_cast<float>(sizeof kGameKeys / sizeof kGameKeys[0]);
    const ImVec2 at(kViewInputsMargin, kViewInputsMargin);
    draw->AddRectFilled(ImVec2(at.x - 3.0f, at.y - 2.0f),
                        ImVec2(at.x + size.x + keysWidth + 3.0f, at.y + size.y + 2.0f),
                        kViewInputsBackground);
    draw->AddText(at, kViewText, frame);
    float x = at.x + size.x;
    for (const GameKey& key : kGameKeys) {
        const char name[] = {key.letter, '\0'};
        draw->AddText(ImVec2(x, at.y), (held & key.bit) != 0 ? kViewLit : kViewUnlit, name);
        x += 2.0f * letter.x;
    }
}
