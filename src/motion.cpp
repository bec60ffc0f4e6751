#include "motion.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr long long kMaxSpeed = 1000000;            // pixels per second, either way
constexpr long long kMaxAccelFactor = 1000;         // a whole top speed per 1.6 ms at the step
constexpr long long kMaxPowerupFrames = 100000000;  // frames, as long as one script line

namespace {

constexpr MotionParam floatParam(const char* name, const char* unit, float MotionParams::*field) {
    return MotionParam{name, unit, ParamType::kFloat, field, nullptr, nullptr, 0, 0};
}
constexpr MotionParam intParam(const char* name, const char* unit, int MotionParams::*field,
                               long long minimum, long long maximum) {
    return MotionParam{name, unit, ParamType::kInt, nullptr, field, nullptr, minimum, maximum};
}
constexpr MotionParam doubleParam(const char* name, const char* unit, double MotionParams::*field) {
    return MotionParam{name, unit, ParamType::kDouble, nullptr, nullptr, field, 0, 0};
}

// The whole text, and nothing else, is the number.
bool readWhole(const std::string& text, char* end) {
    return !text.empty() && end == text.c_str() + text.size();
}

}  // namespace

const MotionParam kMotionParams[] = {
    floatParam("timeStep", "seconds per frame", &MotionParams::timeStep),
    intParam("accelFactor", "factor", &MotionParams::accelFactor, 0, kMaxAccelFactor),
    intParam("topSpeed", "pixels per second", &MotionParams::topSpeed, 0, kMaxSpeed),
    intParam("poweredTopSpeed", "pixels per second", &MotionParams::poweredTopSpeed, 0, kMaxSpeed),
    intParam("jumpSpeed", "pixels per second", &MotionParams::jumpSpeed, -kMaxSpeed, kMaxSpeed),
    intParam("poweredJumpSpeed", "pixels per second", &MotionParams::poweredJumpSpeed, -kMaxSpeed,
             kMaxSpeed),
    intParam("gravity", "pixels per second squared", &MotionParams::gravity, -kMaxSpeed, kMaxSpeed),
    floatParam("sprintMultiplier", "factor", &MotionParams::sprintMultiplier),
    doubleParam("roundingBias", "pixels", &MotionParams::roundingBias),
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

bool setMotionParam(MotionParams& params, const MotionParam& param, const std::string& text,
                    std::string& error) {
    char* end = nullptr;
    errno = 0;
    switch (param.type) {
        case ParamType::kFloat: {
            // An underflow (ERANGE with a tiny or zero result) is a value like any other.
            const float value = std::strtof(text.c_str(), &end);
            if (!readWhole(text, end) || !std::isfinite(value)) {
                error = "is not a finite number";
                return false;
            }
            params.*param.floatField = value;
            return true;
        }
        case ParamType::kDouble: {
            const double value = std::strtod(text.c_str(), &end);
            if (!readWhole(text, end) || !std::isfinite(value)) {
                error = "is not a finite number";
                return false;
            }
            params.*param.doubleField = value;
            return true;
        }
        case ParamType::kInt: {
            const long long value = std::strtoll(text.c_str(), &end, 10);
            if (!readWhole(text, end)) {
                error = "is not a whole number";
                return false;
            }
            if (errno == ERANGE || value < param.minimum || value > param.maximum) {
                error = "is out of range (" + std::to_string(param.minimum) + " to " +
                        std::to_string(param.maximum) + ")";
                return false;
            }
            params.*param.intField = static_cast<int>(value);
            return true;
        }
    }
    return false;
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
