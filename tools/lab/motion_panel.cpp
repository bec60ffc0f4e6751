#include "motion_panel.h"

#include "lab.h"
#include "motion.h"
#include "recording.h"

#include <imgui.h>

#include <string>

constexpr float kInputWidth = 120.0f;            // pixels
const ImVec4 kChanged{1.0f, 0.75f, 0.2f, 1.0f};  // a value other than the game's: amber

namespace {

// An input for one parameter on a copy of the record; true, with `text`, when it was edited.
bool editParam(const MotionParams& motion, const MotionParam& param, std::string& text) {
    MotionParams edited = motion;
    bool changed = false;
    ImGui::SetNextItemWidth(kInputWidth);
    const std::string label = std::string("##") + param.name;
    switch (param.type) {
        case ParamType::kFloat:
            changed = ImGui::InputFloat(label.c_str(), &(edited.*param.floatField), 0.0f, 0.0f,
                                        "%.9g", ImGuiInputTextFlags_EnterReturnsTrue);
            break;
        case ParamType::kInt:
            changed = ImGui::InputInt(label.c_str(), &(edited.*param.intField), 0, 0,
                                      ImGuiInputTextFlags_EnterReturnsTrue);
            break;
        case ParamType::kDouble:
            changed = ImGui::InputDouble(label.c_str(), &(edited.*param.doubleField), 0.0, 0.0,
                                         "%.17g", ImGuiInputTextFlags_EnterReturnsTrue);
            break;
    }
    if (changed) {
        text = motionParamText(edited, param);
    }
    return changed;
}

}  // namespace

void drawMotionPanel(Lab& lab) {
    if (!ImGui::CollapsingHeader("Movement parameters", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    MotionParams& motion = lab.nextMotion();
    const MotionParams game;
    if (ImGui::Button("Reset all to the game's values")) {
        motion = game;
    }
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        ImGui::PushID(i);
        std::string text;
        if (editParam(motion, param, text)) {
            // The same checks as a script's set line; a refused value leaves the parameter.
            std::string error;
            if (!setMotionParam(motion, param, text, error)) {
                lab.message = std::string(param.name) + " " + text + " " + error;
            }
        }
        const std::string gameText = motionParamText(game, param);
        const bool isGame = motionParamText(motion, param) == gameText;
        ImGui::SameLine();
        if (isGame) {
            ImGui::Text("%s", param.name);
        } else {
            ImGui::TextColored(kChanged, "%s", param.name);
        }
        ImGui::SameLine();
        ImGui::TextDisabled("game %s %s", gameText.c_str(), param.unit);
        if (!isGame) {
            ImGui::SameLine();
            if (ImGui::SmallButton("reset")) {
                std::string error;
                setMotionParam(motion, param, gameText, error);
            }
        }
        ImGui::PopID();
    }
}
