#include "lab/param_inputs.h"

#include "common/script.h"

ParamInputs::ParamInputs() : fields(static_cast<std::size_t>(kMotionParamCount)) {}

bool ParamInputs::enter(int index, MotionParams& motion) {
    const MotionParam& param = kMotionParams[index];
    Field& field = fields[static_cast<std::size_t>(index)];
    KeyRun set{};
    std::string message;
    if (!parseSet(param.name, field.text, set, message)) {
        field.refusal = message;
        field.refused = motionParamText(motion, param);
        return false;
    }
    applySet(set, motion);
    field.refusal.clear();
    field.text = motionParamText(motion, param);
    return true;
}

void ParamInputs::show(const MotionParams& motion) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        Field& field = fields[static_cast<std::size_t>(i)];
        const std::string value = motionParamText(motion, kMotionParams[i]);
        if (!field.refusal.empty() && value != field.refused) {
            field.refusal.clear();
        }
        if (!field.typing && field.refusal.empty()) {
            field.text = value;
        }
    }
}
