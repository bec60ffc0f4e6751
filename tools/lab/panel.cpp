#include "panel.h"

#include "checks_panel.h"
#include "constants.h"
#include "controls.h"
#include "edit_panel.h"
#include "ghost_panel.h"
#include "key_state.h"
#include "lab.h"
#include "motion_panel.h"
#include "script.h"
#include "state_panel.h"
#include "takes_panel.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <utility>
#include <vector>

constexpr float kPanelX = static_cast<float>(kScreenWidth);   // beside the game's view
constexpr float kPlotsY = static_cast<float>(kScreenHeight);  // below the game's view
constexpr float kPlotHeight = 44.0f;                          // pixels
constexpr float kPanelTopHeight = 118.0f;                     // pixels: six lines and the timeline
constexpr float kPlotLabelWidth = 40.0f;                      // pixels right of a plot for its name
constexpr ImU32 kFrameMark = IM_COL32(255, 80, 80, 255);
constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

namespace {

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

void actionButton(Lab& lab, const char* text, Action action) {
    if (ImGui::Button(controlLabel(text, action).c_str())) {
        lab.perform(action);
    }
}

void toggle(const char* text, Action action, bool& on) {
    ImGui::Checkbox(controlLabel(text, action).c_str(), &on);
}

void drawControls(Lab& lab) {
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
    toggle("The frame and its keys on the view", Action::kToggleInputs, lab.overlays.inputs);
    if (!ImGui::BeginTabBar("sections")) {
        return;
    }
    if (ImGui::BeginTabItem("Take")) {
        drawBranchesSection(lab);
        drawMarkersSection(lab);
        drawChecksSection(lab);
        drawFileSection(lab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Movement parameters")) {
        drawMotionPanel(lab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Ghost")) {
        drawGhostPanel(lab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Level")) {
        drawEditPanel(lab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Keys")) {
        ImGui::TextUnformatted("Game keys: arrows run, left shift sprints, space jumps");
        for (const ControlKey& control : kControlKeys) {
            ImGui::Text("%-6s %s", control.keyName, control.what);
        }
        for (const EditKey& key : kEditKeys) {
            ImGui::Text("%-6s %s", key.keyName, key.what);
        }
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
}

void drawPlots(Lab& lab) {
    const Recording& recording = lab.recording;
    const std::int64_t total = recording.played();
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

// The events for ImGui not yet handed to it. This ImGui reads a key's state once a frame, so a
// key pressed and released before one frame would never be seen down: from an event that would
// undo a change handed over in the same frame, the events wait for the next.
std::vector<SDL_Event> waiting;

// A key's scancode, or past the scancodes a mouse button; -1 for any other event.
int inputOf(const SDL_Event& event, bool& down) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            down = event.type == SDL_KEYDOWN;
            return event.key.keysym.scancode;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            down = event.type == SDL_MOUSEBUTTONDOWN;
            return SDL_NUM_SCANCODES + event.button.button;
        default:
            return -1;
    }
}

// Hands ImGui the events waiting, in order, up to one that would undo a key's or a button's
// change it has not yet seen in a frame.
void handWaitingEvents() {
    std::vector<std::pair<int, bool>> changed;  // this frame's, each input once
    std::size_t handed = 0;
    for (; handed < waiting.size(); ++handed) {
        const SDL_Event& event = waiting[handed];
        bool down = false;
        const int input = inputOf(event, down);
        if (input >= 0) {
            const auto seen = std::find_if(changed.begin(), changed.end(),
                                           [input](const auto& c) { return c.first == input; });
            if (seen == changed.end()) {
                changed.emplace_back(input, down);
            } else if (seen->second != down) {
                break;
            }
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(handed));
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
    waiting.clear();
}

void panelEvent(const SDL_Event& event) {
    waiting.push_back(event);
}

bool panelBehind() {
    return !waiting.empty();
}

bool panelTakesText() {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

bool panelTakesMouse() {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantCaptureMouse;
}

void drawPanel(Lab& lab) {
    handWaitingEvents();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const float width = static_cast<float>(kLabWidth) - kPanelX;
    ImGui::SetNextWindowPos(ImVec2(kPanelX, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width, static_cast<float>(kLabHeight)));
    ImGui::Begin("Lab", nullptr,
                 kFixed | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // The top keeps its height whatever it says, so that the rest never moves under the
    // pointer; the rest scrolls under it.
    ImGui::BeginChild("top", ImVec2(0.0f, kPanelTopHeight), false, ImGuiWindowFlags_NoScrollbar);
    drawPanelTop(lab);
    ImGui::EndChild();
    ImGui::Separator();
    ImGui::BeginChild("details");
    drawStateFields(lab);
    ImGui::Separator();
    drawControls(lab);
    ImGui::EndChild();
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(0.0f, kPlotsY));
    ImGui::SetNextWindowSize(ImVec2(kPanelX, static_cast<float>(kLabHeight) - kPlotsY));
    ImGui::Begin("Plots", nullptr, kFixed | ImGuiWindowFlags_NoTitleBar);
    drawPlots(lab);
    ImGui::End();
    drawViewInputs(lab);

    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}
