#include "motion.h"

#include <cstdio>
#include <cstdlib>

// The ranges. Within them a frame's speed change is at most 10^9 pixels per second and a
// fall's velocity stops growing once a frame's change is under half a float step, below
// 2^46 pixels per second, so no velocity or displacement comes near a float's largest value
// however long a run lasts; positions beyond the int range saturate.
constexpr double kMaxTimeStep = 1.0;             // seconds per frame; above 0
constexpr double kMaxAccelFactor = 1000;         // a whole top speed per 1.6 ms at the step
constexpr double kMaxSpeed = 1000000;            // pixels per second, either way
constexpr double kMaxGravity = 1000000;          // pixels per second squared, either way
constexpr double kMaxSprintMultiplier = 1000;    // factor, either way
constexpr double kMaxRoundingBias = 1000000;     // pixels, either way
constexpr double kMaxPowerupFrames = 100000000;  // frames, as long as one script line

namespace {

constexpr MotionParam floatParam(const char* name, const char* unit, float MotionParams::*field,
                                 double lowest, double highest, bool aboveLowest = false) {
    return MotionParam{name,    unit,   ParamType::kFloat, field,      nullptr,
                       nullptr, lowest, highest,           aboveLowest};
}
constexpr MotionParam intParam(const char* name, const char* unit, int MotionParams::*field,
                               double lowest, double highest) {
    return MotionParam{name,    unit,   ParamType::kInt, nullptr, field,
                       nullptr, lowest, highest,         false};
}
constexpr MotionParam doubleParam(const char* name, const char* unit, double MotionParams::*field,
                                  double lowest, double highest) {
    return MotionParam{name,    unit, ParamType::kDouble, nullptr, nullptr, field, lowest,
                       highest, false};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves `at` past a run of digits; false when there is none. `zero` is cleared by a digit
// other than 0.
bool skipDigits(const std::string& text, std::size_t& at, bool& zero) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) {
        zero = zero && text[at] == '0';
        ++at;
    }
    return at > start;
}

// Whether the whole text is a plain decimal number: [-] digits, and where `fraction` allows,
// then [. digits] [(e | E) [+ | -] digits]. `zero` says whether every digit before the
// exponent is 0. No blanks, no leading +, no hexadecimal, no inf or nan.
bool isPlainDecimal(const std::string& text, bool fraction, bool& zero) {
    std::size_t at = 0;
    zero = true;
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (!skipDigits(text, at, zero)) {
        return false;
    }
    if (fraction && at < text.size() && text[at] == '.') {
        ++at;
        if (!skipDigits(text, at, zero)) {
            return false;
        }
    }
    if (fraction && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        bool exponentZero = true;
        if (!skipDigits(text, at, exponentZero)) {
            return false;
        }
    }
    return at == text.size();
}

bool inRange(const MotionParam& param, double value) {
    const bool aboveLowest = param.aboveLowest ? value > param.lowest : value >= param.lowest;
    return aboveLowest && value <= param.highest;
}

std::string rangeEnd(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

const MotionParam kMotionParams[] = {
    floatParam("timeStep", "seconds per frame", &MotionParams::timeStep, 0, kMaxTimeStep, true),
    intParam("accelFactor", "factor", &MotionParams::accelFactor, 0, kMaxAccelFactor),
    intParam("topSpeed", "pixels per second", &MotionParams::topSpeed, 0, kMaxSpeed),
    intParam("poweredTopSpeed", "pixels per second", &MotionParams::poweredTopSpeed, 0, kMaxSpeed),
    intParam("jumpSpeed", "pixels per second", &MotionParams::jumpSpeed, -kMaxSpeed, kMaxSpeed),
    intParam("poweredJumpSpeed", "pixels per second", &MotionParams::poweredJumpSpeed, -kMaxSpeed,
             kMaxSpeed),
    intParam("gravity", "pixels per second squared", &MotionParams::gravity, -kMaxGravity,
             kMaxGravity),
    floatParam("sprintMultiplier", "factor", &MotionParams::sprintMultiplier, -kMaxSprintMultiplier,
               kMaxSprintMultiplier),
    doubleParam("roundingBias", "pixels", &MotionParams::roundingBias, -kMaxRoundingBias,
                kMaxRoundingBias),
    intParam("powerupFrames", "frames", &MotionParams::powerupFrames, 0, kMaxPowerupFrames),
};
const int kMotionParamCount = static_cast<int>(sizeof kMotionParams / sizeof kMotionParams[0]);

const MotionParam* findMotionParam(const std::string& name) {
    for (const MotionParam& param : kMotionParams) {
        if (name == param.name) {
            return &param;
        }
    }
    return nullptr;
}

std::string motionParamRange(const MotionParam& param) {
    if (param.aboveLowest) {
        return "above " + rangeEnd(param.lowest) + ", at most " + rangeEnd(param.highest);
    }
    return rangeEnd(param.lowest) + " to " + rangeEnd(param.highest);
}

bool setMotionParam(MotionParams& params, const MotionParam& param, const std::string& text,
                    std::string& error) {
    const bool whole = param.type == ParamType::kInt;
    bool writtenAsZero = false;
    if (!isPlainDecimal(text, !whole, writtenAsZero)) {
        error = whole ? "is not a whole number" : "is not a decimal number";
        return false;
    }
    // The value as it would be stored. strtof rounds the text once, as a float; an underflow
    // or overflow shows in the value itself (0, a subnormal, infinity), so errno is not read.
    double value = 0.0;
    switch (param.type) {
        case ParamType::kFloat:
            value = std::strtof(text.c_str(), nullptr);
            break;
        case ParamType::kDouble:
            value = std::strtod(text.c_str(), nullptr);
            break;
        case ParamType::kInt:
            // Beyond long long it saturates, which is out of every range.
            value = static_cast<double>(std::strtoll(text.c_str(), nullptr, 10));
            break;
    }
    if (value == 0.0 && !writtenAsZero) {
        error = "rounds to zero";
        return false;
    }
    if (!inRange(param, value)) {
        error = "is out of range (" + motionParamRange(param) + ")";
        return false;
    }
    switch (param.type) {
        case ParamType::kFloat:
            params.*param.floatField = static_cast<float>(value);
            break;
        case ParamType::kDouble:
            params.*param.doubleField = value;
            break;
        case ParamType::kInt:
            params.*param.intField = static_cast<int>(value);
            break;
    }
    return true;
}

std::string motionParamText(const MotionParams& params, const MotionParam& param) {
    char text[40];
    switch (param.type) {
        case ParamType::kFloat:
            // Nine significant digits read back as the same float.
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(params.*param.floatField));
            break;
        case ParamType::kDouble:
            std::snprintf(text, sizeof text, "%.17g", params.*param.doubleField);
            break;
        case ParamType::kInt:
            std::snprintf(text, sizeof text, "%d", params.*param.intField);
            break;
    }
    return text;
}
