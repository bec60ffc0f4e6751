#include "lab/takes_panel.h"

#include "constants.h"
#include "lab/branches.h"
#include "lab/lab.h"
#include "level.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

constexpr float kPathInputWidth = 300.0f;  // pixels
constexpr float kNameInputWidth = 220.0f;  // pixels
constexpr float kThumbnailScale = 0.1f;    // the level's pixels to the thumbnail's
constexpr std::size_t kFilesListed = 200;  // files of the working directory offered
const ImU32 kThumbnailBackground = IM_COL32(30, 30, 60, 255);
const ImU32 kThumbnailBlock = IM_COL32(0, 160, 0, 255);
const ImU32 kThumbnailPath = IM_COL32(255, 80, 80, 255);
constexpr const char* kScriptSuffix = ".script";

namespace {

// The working directory's files whose names end in one of `suffixes`, by name, as the Open
// lists offer them.
std::vector<std::string> workingFiles(std::initializer_list<const char*> suffixes) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        for (const char* ending : suffixes) {
            const std::string suffix = ending;
            if (entry.is_regular_file(error) && name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(name);
            }
        }
        if (names.size() >= kFilesListed) {
            break;
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A path typed, or one of the working directory's files chosen, and a button that opens it.
template <typename Open>
void openRow(const char* id, const char* hint, const char* button, std::string& path,
             std::initializer_list<const char*> suffixes, Open&& open) {
    ImGui::PushID(id);
    ImGui::SetNextItemWidth(kPathInputWidth);
    const bool entered =
        ImGui::InputTextWithHint("##path", hint, &path, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button(button) || entered) {
        open(path);
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginCombo("##here", "here")) {
        for (const std::string& name : workingFiles(suffixes)) {
            if (ImGui::Selectable(name.c_str())) {
                path = name;
                open(name);
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

// The level at a tenth of its size, with the branch's path over it.
void thumbnail(const Branch& branch, int unit) {
    const float width = static_cast<float>(kLevelWidthUnits * unit) * kThumbnailScale;
    const float height = static_cast<float>(kScreenHeight) * kThumbnailScale;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + height), kThumbnailBackground);
    const auto point = [&](float x, float y) {
        return ImVec2(at.x + std::clamp(x * kThumbnailScale, 0.0f, width),
                      at.y + std::clamp(y * kThumbnailScale, 0.0f, height));
    };
    for (const LevelObject& object : kLevelOne) {
        const SDL_Rect r = worldRect(object, unit);
        draw->AddRectFilled(point(static_cast<float>(r.x), static_cast<float>(r.y)),
                            point(static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h)),
                            kThumbnailBlock);
    }
    std::vector<ImVec2> path;
    const float half = static_cast<float>(kPlayerSize) / 2.0f;
    for (const FrameState& state : branch.path) {
        path.push_back(
            point(static_cast<float>(state.posX) + half, static_cast<float>(state.posY) + half));
    }
    if (path.size() > 1) {
        draw->AddPolyline(path.data(), static_cast<int>(path.size()), kThumbnailPath, 0, 1.5f);
    }
    ImGui::Dummy(ImVec2(width, height));
}

}  // namespace

void drawFileSection(Lab& lab) {
    if (!ImGui::CollapsingHeader("Recording file", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    if (lab.files.recordPath.empty()) {
        ImGui::TextDisabled("Not saved yet: Save writes a new platform-lab-N.script here");
    } else {
        ImGui::Text("File: %s", lab.files.recordPath.c_str());
    }
    if (ImGui::Button("Save (W)")) {
        lab.perform(Action::kSave);
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kPathInputWidth);
    ImGui::InputTextWithHint("##saveas", "new file name", &lab.view.typed.saveAsPath);
    ImGui::SameLine();
    if (ImGui::Button("Save as")) {
        lab.saveAs(lab.view.typed.saveAsPath);
    }
    openRow("recording", "script to open", "Open recording", lab.view.typed.openPath,
            {kScriptSuffix}, [&](const std::string& path) { lab.openRecording(path); });
    openRow("level", "Tiled map to open", "Open level", lab.view.typed.levelPath, {".tmj", ".json"},
            [&](const std::string& path) { lab.openLevel(path); });
    ImGui::Checkbox("Save the branches beside it (NAME.branch-N.script)", &lab.files.saveBranches);
    // On the same line, so that the tab fits the window without a scroll bar.
    ImGui::SameLine();
    ImGui::Checkbox("Keep on close", &lab.files.keepTake);
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip(
            "Closing without --record keeps a take no file holds in a new "
            "platform-lab-N.script");
    }
}

void drawMarkersSection(Lab& lab) {
    if (!ImGui::CollapsingHeader("Markers", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    ImGui::SetNextItemWidth(kNameInputWidth);
    const bool entered =
        ImGui::InputTextWithHint("##markname", "marker name", &lab.view.typed.markName,
                                 ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    char label[64];
    std::snprintf(label, sizeof label, "Mark frame %" PRId64 " (M)", lab.take.recording.position);
    if (ImGui::Button(label) || entered) {
        lab.markShown();
    }
    if (!lab.view.typed.markRefusal.empty()) {
        ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s",
                           lab.view.typed.markRefusal.c_str());
    }
    if (ImGui::Button("Previous ([)")) {
        lab.perform(Action::kPreviousMarker);
    }
    ImGui::SameLine();
    if (ImGui::Button("Next (])")) {
        lab.perform(Action::kNextMarker);
    }
    const std::vector<Marker> markers = lab.take.recording.markers;
    for (const Marker& marker : markers) {
        ImGui::PushID(static_cast<int>(marker.frame));
        if (ImGui::SmallButton("go")) {
            lab.seekTo(marker.frame);
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) {
            lab.take.recording.unmark(marker.frame);
        }
        ImGui::SameLine();
        ImGui::Text("%" PRId64 "  %s", marker.frame, marker.name.c_str());
        ImGui::PopID();
    }
}

void drawBranchesSection(Lab& lab) {
    if (!ImGui::CollapsingHeader("Branches", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    if (lab.take.branches.list.empty()) {
        ImGui::TextDisabled("None yet: each re-record and restart keeps the take it replaces");
        return;
    }
    // Newest first; an action acts after the list is drawn, which it changes.
    enum class Choice { kNone, kLoad, kGhost, kDelete } choice = Choice::kNone;
    std::size_t chosen = 0;
    for (std::size_t i = lab.take.branches.list.size(); i-- > 0;) {
        const Branch& branch = lab.take.branches.list[i];
        ImGui::PushID(branch.number);
        ImGui::Separator();
        thumbnail(branch, lab.core.unit);
        ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::Text("Branch %d: %s", branch.number, branch.origin.c_str());
        ImGui::Text("%" PRId64 " frames, %" PRId64 " rerecords, at frame %" PRId64,
                    branch.take.total(), branch.take.rerecords, branch.shown);
        if (ImGui::SmallButton("Load")) {
            choice = Choice::kLoad;
            chosen = i;
        }
        ImGui::SameLine();
        const bool ghosted =
            lab.ghost.source == Ghost::Source::kBranch && lab.ghost.branchNumber == branch.number;
        if (ImGui::SmallButton(ghosted ? "Ghost (shown)" : "Ghost")) {
            choice = Choice::kGhost;
            chosen = i;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Delete")) {
            choice = Choice::kDelete;
            chosen = i;
        }
        ImGui::EndGroup();
        ImGui::PopID();
    }
    switch (choice) {
        case Choice::kLoad:
            lab.loadBranch(chosen);
            break;
        case Choice::kGhost:
            lab.ghostBranch(chosen);
            break;
        case Choice::kDelete:
            lab.deleteBranch(chosen);
            break;
        case Choice::kNone:
            break;
    }
}
