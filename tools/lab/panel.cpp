#include "panel.h"

#include "constants.h"
#include "controls.h"
#include "ghost_panel.h"
#include "key_state.h"
#include "lab.h"
#include "motion_panel.h"
#include "script.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cinttypes>

constexpr float kPanelX = static_cast<float>(kScreenWidth);   // beside the game's view
constexpr float kPlotsY = static_cast<float>(kScreenHeight);  // below the game's view
constexpr float kPlotHeight = 44.0f;                          // pixels
constexpr float kPlotLabelWidth = 40.0f;                      // pixels right of a plot for its name
const ImVec4 kLitKey{0.1f, 0.7f, 0.2f, 1.0f};                 // red, green, blue, alpha
const ImVec4 kUnlitKey{0.25f, 0.25f, 0.25f, 1.0f};
constexpr ImU32 kFrameMark = IM_COL32(255, 80, 80, 255);
constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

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

struct PlotSource {
    const Recording* recording;
    std::int64_t first;  // the first frame plotted
    float FrameState::*field;
};

struct PlotInt {
    const Recording* recording;
    std::int64_t first;
};

float plotFloat(void* data, int index) {
    const PlotSource& source = *static_cast<const PlotSource*>(data);
    return source.recording->states[static_cast<std::size_t>(source.first + index)].*source.field;
}

float plotPosY(void* data, int index) {
    const PlotInt& source = *static_cast<const PlotInt*>(data);
    return static_cast<float>(
        source.recording->states[static_cast<std::size_t>(source.first + index)].posY);
}

// Marks `frame` on the plot just drawn, `plotWidth` wide, whose values run from `first` over
// `count` frames.
void markFrame(float plotWidth, std::int64_t first, int count, std::int64_t frame) {
    if (count < 2) {
        return;
    }
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const ImVec2 low = ImGui::GetItemRectMin();
    const ImVec2 high = ImGui::GetItemRectMax();
    const float left = low.x + padding.x;
    const float width = plotWidth - 2.0f * padding.x;
    const float x =
        left + width * static_cast<float>(frame - first) / static_cast<float>(count - 1);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, low.y), ImVec2(x, high.y), kFrameMark);
}

void keyLamp(const char* name, bool lit) {
    ImGui::PushStyleColor(ImGuiCol_Button, lit ? kLitKey : kUnlitKey);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, lit ? kLitKey : kUnlitKey);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, lit ? kLitKey : kUnlitKey);
    ImGui::Button(name, ImVec2(28.0f, 0.0f));
    ImGui::PopStyleColor(3);
}

void actionButton(Lab& lab, const char* text, Action action) {
    if (ImGui::Button(controlLabel(text, action).c_str())) {
        lab.perform(action);
    }
}

void toggle(const char* text, Action action, bool& on) {
    ImGui::Checkbox(controlLabel(text, action).c_str(), &on);
}

void drawState(Lab& lab) {
    const Recording& recording = lab.recording;
    const FrameState& s = recording.current();
    ImGui::Text("Frame %" PRId64 " / %" PRId64, recording.position, recording.total());
    ImGui::Text("Mode %s   speed %s   rerecords %" PRId64, modeName(lab.mode),
                kSpeeds[lab.speed].name, recording.rerecords);
    const unsigned held = recording.position > 0 ? recording.keysOf(recording.position) : 0u;
    ImGui::TextUnformatted("Keys");
    for (const GameKey& key : kGameKeys) {
        const char name[] = {key.letter, '\0'};
        ImGui::SameLine();
        keyLamp(name, (held & key.bit) != 0);
    }
    ImGui::Separator();
    ImGui::Text("posX %d   posY %d   camera x %d", s.posX, s.posY, s.cameraX);
    ImGui::Text("velX %.9g", static_cast<double>(s.velX));
    ImGui::Text("velY %.9g", static_cast<double>(s.velY));
    ImGui::Text("onGround %d   hitCeiling %d", s.onGround ? 1 : 0, s.hitCeiling ? 1 : 0);
    ImGui::Text("sprinting %d   sprintJump %d", s.sprinting ? 1 : 0, s.sprintJump ? 1 : 0);
    ImGui::Text("powerTimer %d", s.powerTimer);
}

void drawControls(Lab& lab) {
    Recording& recording = lab.recording;
    std::int64_t frame = recording.position;
    const std::int64_t low = 0;
    const std::int64_t high = recording.total();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::SliderScalar("##timeline", ImGuiDataType_S64, &frame, &low, &high,
                            "frame %" PRId64)) {
        lab.mode = Lab::Mode::kPaused;
        recording.seek(frame);
    }
    actionButton(lab, lab.mode == Lab::Mode::kPaused ? "Resume live" : "Pause",
                 Action::kPauseResume);
    ImGui::SameLine();
    actionButton(lab, "Play", Action::kPlay);
    ImGui::SameLine();
    actionButton(lab, "Back", Action::kStepBack);
    ImGui::SameLine();
    actionButton(lab, "Step", Action::kStepForward);
    actionButton(lab, "Slower", Action::kSlower);
    ImGui::SameLine();
    actionButton(lab, "Faster", Action::kFaster);
    ImGui::SameLine();
    actionButton(lab, "First", Action::kFirst);
    ImGui::SameLine();
    actionButton(lab, "Last", Action::kLast);
    actionButton(lab, "Restart", Action::kRestart);
    ImGui::SameLine();
    actionButton(lab, "Save", Action::kSave);
    toggle("Collision box", Action::kToggleBox, lab.overlays.box);
    ImGui::SameLine();
    toggle("Path", Action::kTogglePath, lab.overlays.path);
    ImGui::SameLine();
    toggle("Objects", Action::kToggleObjects, lab.overlays.objects);
    if (!lab.message.empty()) {
        ImGui::Separator();
        ImGui::TextWrapped("%s", lab.message.c_str());
    }
    ImGui::Separator();
    drawMotionPanel(lab);
    ImGui::Separator();
    drawGhostPanel(lab);
    ImGui::Separator();
    ImGui::TextUnformatted("Game keys: arrows run, left shift sprints, space jumps");
    for (const ControlKey& control : kControlKeys) {
        ImGui::Text("%-6s %s", control.keyName, control.what);
    }
}

void drawPlots(Lab& lab) {
    const Recording& recording = lab.recording;
    const std::int64_t total = recording.total();
    if (total == 0) {
        ImGui::TextUnformatted("Nothing played yet");
        return;
    }
    // The recent frames up to the current one, or around it when it lies further back.
    const std::int64_t position = std::max<std::int64_t>(recording.position, 1);
    const std::int64_t last =
        std::min(total, std::max(position + kPlotFrames / 4, std::int64_t{kPlotFrames}));
    const std::int64_t first = std::max<std::int64_t>(1, last - kPlotFrames + 1);
    const int count = static_cast<int>(last - first + 1);
    const ImVec2 size(ImGui::GetContentRegionAvail().x - kPlotLabelWidth, kPlotHeight);
    PlotSource velX{&recording, first, &FrameState::velX};
    ImGui::PlotLines("velX", plotFloat, &velX, count, 0, nullptr, FLT_MAX, FLT_MAX, size);
    markFrame(size.x, first, count, position);
    PlotSource velY{&recording, first, &FrameState::velY};
    ImGui::PlotLines("velY", plotFloat, &velY, count, 0, nullptr, FLT_MAX, FLT_MAX, size);
    markFrame(size.x, first, count, position);
    PlotInt posY{&recording, first};
    ImGui::PlotLines("posY", plotPosY, &posY, count, 0, nullptr, FLT_MAX, FLT_MAX, size);
    markFrame(size.x, first, count, position);
}

}  // namespace

void startPanel(SDL_Window* window, SDL_Renderer* renderer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the lab stores nothing of its own
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // The software renderer would fill ImGui's window backgrounds pixel by pixel as textured
    // triangles; the window's clear gives the same colour for almost nothing.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
}

void stopPanel() {
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
}

void panelEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
}

bool panelTakesText() {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

void drawPanel(Lab& lab) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const float width = static_cast<float>(kLabWidth) - kPanelX;
    ImGui::SetNextWindowPos(ImVec2(kPanelX, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width, static_cast<float>(kLabHeight)));
    ImGui::Begin("Lab", nullptr, kFixed);
    drawState(lab);
    ImGui::Separator();
    drawControls(lab);
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(0.0f, kPlotsY));
    ImGui::SetNextWindowSize(ImVec2(kPanelX, static_cast<float>(kLabHeight) - kPlotsY));
    ImGui::Begin("Plots", nullptr, kFixed | ImGuiWindowFlags_NoTitleBar);
    drawPlots(lab);
    ImGui::End();

    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}
