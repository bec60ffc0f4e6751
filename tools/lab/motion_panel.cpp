#include "lab/motion_panel.h"

#include "lab/lab.h"
#include "lab/param_inputs.h"
#include "motion.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

constexpr float kInputWidth = 120.0f;            // pixels
const ImVec4 kChanged{1.0f, 0.75f, 0.2f, 1.0f};  // a value other than the game's: amber
const ImVec4 kRefused{1.0f, 0.4f, 0.4f, 1.0f};   // a refusal beside its field: red

void drawMotionPanel(Lab& lab) {
    MotionParams& motion = lab.nextMotion();
    const MotionParams game;
    ParamInputs& inputs = lab.view.paramInputs;
    if (ImGui::Button("Reset all to the game's values")) {
        motion = game;
        inputs = ParamInputs();
    }
    inputs.show(motion);
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        ParamInputs::Field& field = inputs.fields[static_cast<std::size_t>(i)];
        ImGui::PushID(i);
        ImGui::SetNextItemWidth(kInputWidth);
        // No character filter: what is typed is what the check sees, and what it quotes.
        if (ImGui::InputText("##value", &field.text, ImGuiInputTextFlags_EnterReturnsTrue)) {
            inputs.enter(i, motion);
        }
        field.typing = ImGui::IsItemActive();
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
        if (!field.refusal.empty()) {
            ImGui::TextColored(kRefused, "%s", field.refusal.c_str());
        }
        ImGui::PopID();
    }
    ImGui::TextUnformatted("A change applies");
    ImGui::SameLine();
    if (ImGui::RadioButton("from the next frame", !lab.editMode.wholeRecording)) {
        lab.editMode.wholeRecording = false;
    }
    ImGui::SameLine();
    if (ImGui::RadioButton("to the whole recording, re-played", lab.editMode.wholeRecording)) {
        lab.editMode.wholeRecording = true;
    }
}
