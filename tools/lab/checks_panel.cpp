#include "lab/checks_panel.h"

#include "common/csv.h"
#include "common/goal.h"
#include "common/script_player.h"
#include "lab/lab.h"

#include <imgui.h>

#include <cinttypes>

namespace {

CheckOutcome judge(const Recording& take, const TakeCheck& check,
                   const std::vector<SDL_Rect>& objects) {
    Goal goal = check.goal;
    std::string error;
    if (!bindGoal(goal, objects, error)) {
        return {check.frame, false,
                "check " + goal.text + " at frame " + std::to_string(check.frame) + ": " + error};
    }
    const std::size_t at = static_cast<std::size_t>(check.frame);
    const FrameRow row = frameRow(check.frame, take.keysOf(check.frame), take.states[at]);
    if (goalHolds(goal, row)) {
        return {check.frame, true, "check " + goal.text};
    }
    return {check.frame, false, checkFailedText(goal, check.frame, row)};
}

}  // namespace

CheckReport checkReport(const Recording& take, const std::vector<SDL_Rect>& objects,
                        std::size_t most) {
    CheckReport report;
    for (const TakeCheck& check : take.checks) {
        if (check.frame > take.played()) {
            break;
        }
        const bool shown = check.frame == take.position;
        ++report.judged;
        CheckOutcome outcome = judge(take, check, objects);
        if (!outcome.holds) {
            ++report.failing;
            if (report.failed.size() < most) {
                report.failed.push_back(outcome);
            }
        }
        if (shown) {
            report.atFrame.push_back(std::move(outcome));
        }
    }
    return report;
}

void drawChecksSection(Lab& lab) {
    const Recording& take = lab.take.recording;
    if (take.checks.empty() ||
        !ImGui::CollapsingHeader("Check lines", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    const CheckReport report = checkReport(take, objectBoxes(lab.level()));
    ImGui::Text("%zu of %zu judged on the frames played, %zu fail", report.judged,
                take.checks.size(), report.failing);
    const ImVec4 red(1.0f, 0.4f, 0.4f, 1.0f);
    for (const CheckOutcome& outcome : report.failed) {
        ImGui::PushID(&outcome);
        if (ImGui::SmallButton("go")) {
            lab.seekTo(outcome.frame);
        }
        ImGui::PopID();
        ImGui::SameLine();
        ImGui::TextColored(red, "%s", outcome.text.c_str());
    }
    if (report.failing > report.failed.size()) {
        ImGui::TextDisabled("and %zu more", report.failing - report.failed.size());
    }
    for (const CheckOutcome& outcome : report.atFrame) {
        if (outcome.holds) {
            ImGui::Text("frame %" PRId64 ": %s holds", outcome.frame, outcome.text.c_str());
        } else {
            ImGui::TextColored(red, "frame %" PRId64 ": %s", outcome.frame, outcome.text.c_str());
        }
    }
}
