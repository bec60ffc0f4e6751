#include "lab/panel.h"

#include "common/key_state.h"
#include "common/script.h"
#include "constants.h"
#include "lab/checks_panel.h"
#include "lab/controls.h"
#include "lab/edit_panel.h"
#include "lab/ghost_panel.h"
#include "lab/lab.h"
#include "lab/motion_panel.h"
#include "lab/panel_input.h"
#include "lab/panel_painter.h"
#include "lab/state_panel.h"
#include "lab/sweeps.h"
#include "lab/takes_panel.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstddef>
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

// Plots `count` values of `valueAt` in a frame of `size`, laid out as ImGui's PlotLines lays
// it out, with its label right of it and the value under the pointer in a tooltip, and the
// value `marked` marked across it. The line is drawn as runs of whole pixels, a rectangle
// each, which cost a fraction of the slanted triangles a line of ImGui's is made of.
void plotLine(const char* label, float (*valueAt)(void*, int), void* data, int count, ImVec2 size,
              int marked) {
    ImGui::PlotLines(label, valueAt, data, 0, 0, nullptr, FLT_MAX, FLT_MAX, size);  // no line
    if (count < 2) {
        return;
    }
    float low = FLT_MAX;
    float high = -FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const float value = valueAt(data, i);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const ImVec2 min(ImGui::GetItemRectMin().x + padding.x, ImGui::GetItemRectMin().y + padding.y);
    const float width = size.x - 2.0f * padding.x;
    const float height = size.y - 2.0f * padding.y;
    const float across = width / static_cast<float>(count - 1);
    const auto xOf = [&](int i) { return std::floor(min.x + across * static_cast<float>(i)); };
    const auto yOf = [&](int i) {
        const float share = high > low ? (valueAt(data, i) - low) / (high - low) : 0.5f;
        return std::floor(min.y + (1.0f - share) * (height - 1.0f));
    };
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_PlotLines);
    float x = xOf(0);
    float y = yOf(0);
    for (int i = 1; i < count; ++i) {
        const float nextX = xOf(i);
        const float nextY = yOf(i);
        draw->AddRectFilled(ImVec2(x, std::min(y, nextY)),
                            ImVec2(x + 1.0f, std::max(y, nextY) + 1.0f), colour);
        if (nextX > x + 1.0f) {
            draw->AddRectFilled(ImVec2(x + 1.0f, nextY), ImVec2(nextX, nextY + 1.0f), colour);
        }
        x = nextX;
        y = nextY;
    }
    const float markX = xOf(marked);
    draw->AddRectFilled(ImVec2(markX, ImGui::GetItemRectMin().y),
                        ImVec2(markX + 1.0f, ImGui::GetItemRectMax().y), kFrameMark);
    if (ImGui::IsItemHovered()) {
        const float at = (ImGui::GetIO().MousePos.x - min.x) / across;
        const int index = std::clamp(static_cast<int>(at + 0.5f), 0, count - 1);
        ImGui::SetTooltip("%d: %8.4g", index, static_cast<double>(valueAt(data, index)));
    }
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
    actionButton(lab, lab.playback.mode == Lab::Mode::kPaused ? "Resume live" : "Pause",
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
    toggle("Collision box", Action::kToggleBox, lab.view.overlays.box);
    ImGui::SameLine();
    toggle("Path", Action::kTogglePath, lab.view.overlays.path);
    ImGui::SameLine();
    toggle("Objects", Action::kToggleObjects, lab.view.overlays.objects);
    toggle("The frame and its keys on the view", Action::kToggleInputs, lab.view.overlays.inputs);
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
    if (ImGui::BeginTabItem("Sweep")) {
        drawSweepTab(lab);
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
    const Recording& recording = lab.take.recording;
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
    const int marked = static_cast<int>(position - first);
    const ImVec2 size(ImGui::GetContentRegionAvail().x - kPlotLabelWidth, kPlotHeight);
    PlotSource velX{&recording, first, &FrameState::velX};
    plotLine("velX", plotFloat, &velX, count, size, marked);
    PlotSource velY{&recording, first, &FrameState::velY};
    plotLine("velY", plotFloat, &velY, count, size, marked);
    PlotInt posY{&recording, first};
    plotLine("posY", plotPosY, &posY, count, size, marked);
}

PanelPainter painter;  // ImGui's context is one for the process, and so is what paints it

}  // namespace

void startPanel(SDL_Window* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the lab stores nothing of its own
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // The picture's clear gives ImGui's window backgrounds their colour for almost nothing.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    // The panel's lines all run along the axes, where smoothing them only blurs them, and
    // unsmoothed they are rectangles, which cost a fraction of the triangles smoothing makes.
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    painter.start();
}

void stopPanel() {
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    forgetPanelInput();
}

void drawPanel(Lab& lab, SDL_Surface& picture) {
    handPanelInput();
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
    painter.paint(*ImGui::GetDrawData(), picture);
}
