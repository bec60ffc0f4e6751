#include "common/script.h"

#include "common/message.h"
#include "common/motion_field.h"
#include "motion.h"

#include <algorithm>
#include <type_traits>

// A script's movement parameters: a set line's value, read and applied, and the parameters'
// list for --help.

bool parseSet(std::string_view name, std::string_view value, KeyRun& run, std::string& message) {
    const MotionParam* param = findMotionParam(std::string(name));
    if (param == nullptr) {
        message = "unknown parameter " + inQuotes(name, kFieldEchoLimit);
        return false;
    }
    MotionParams read;
    std::string reason;
    if (!setMotionParam(read, *param, std::string(value), reason)) {
        message =
            std::string(param->name) + " value " + inQuotes(value, kFieldEchoLimit) + " " + reason;
        return false;
    }
    const double exact =
        withField(read, *param, [](const auto& field) { return static_cast<double>(field); });
    run = KeyRun{0, 0u, LineKind::kSet, static_cast<std::uint16_t>(param - kMotionParams), exact};
    return true;
}

std::string motionParamLines() {
    constexpr std::size_t kNameWidth = 18;   // characters
    constexpr std::size_t kValueWidth = 13;  // characters
    constexpr std::size_t kRangeWidth = 21;  // characters
    const MotionParams game;
    std::string text;
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        std::string name = param.name;
        std::string value = motionParamText(game, param);
        std::string range = motionParamRange(param);
        name.resize(std::max(name.size(), kNameWidth), ' ');
        value.resize(std::max(value.size(), kValueWidth), ' ');
        range.resize(std::max(range.size(), kRangeWidth), ' ');
        text += "  " + name + value + range + param.unit + "\n";
    }
    return text;
}

void applySet(const KeyRun& run, MotionParams& params) {
    withField(params, kMotionParams[run.paramIndex], [&](auto& field) {
        field = static_cast<std::remove_reference_t<decltype(field)>>(run.value);
    });
}
