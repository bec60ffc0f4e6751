#pragma once

#include "constants.h"

#include <string>

// Every constant of the motion step and of the power-up. A player carries its own copy; the
// game never changes it, so the game always plays these values. Tools may try others.
struct MotionParams {
    float timeStep = kTimeStep;     // seconds per frame of motion
    int accelFactor = 4;            // velocity change per frame = top speed × time step × this
    int topSpeed = 200;             // pixels per second
    int poweredTopSpeed = 250;      // pixels per second, while the power-up runs
    int jumpSpeed = 500;            // pixels per second, at take-off
    int poweredJumpSpeed = 700;     // pixels per second, at take-off while the power-up runs
    int gravity = 800;              // pixels per second squared
    float sprintMultiplier = 1.5f;  // scales the horizontal displacement only
    double roundingBias = 0.5;      // pixels, added to the vertical displacement
    int powerupFrames = 360;        // frames the power-up runs
};

// How a parameter is stored, which decides how its value is read and written as text.
enum class ParamType { kFloat, kInt, kDouble };

// One parameter as the tools name it, with its unit and the range a value must lie in, in
// that unit. Within the ranges every frame's arithmetic stays defined, however long a run is.
struct MotionParam {
    const char* name;
    const char* unit;
    ParamType type;
    float MotionParams::*floatField;
    int MotionParams::*intField;
    double MotionParams::*doubleField;
    double lowest;
    double highest;
    bool aboveLowest;  // the value must be greater than `lowest`, not equal to it
};

extern const MotionParam kMotionParams[];
extern const int kMotionParamCount;

// The parameter of that name, or null.
const MotionParam* findMotionParam(const std::string& name);

// The parameter's range as text: "-1000000 to 1000000", "above 0, at most 1".
std::string motionParamRange(const MotionParam& param);

// Sets the parameter from the text as typed: a plain decimal number (an optional minus, digits,
// for a float or double an optional point and digits and an optional exponent), which must not
// round to zero unless it is written as zero, and whose stored value lies in the range. On
// failure leaves `params` alone and says why ("is out of range (0 to 1000)").
bool setMotionParam(MotionParams& params, const MotionParam& param, const std::string& text,
                    std::string& error);

// The parameter's value as text that sets it back to the same bits.
std::string motionParamText(const MotionParams& params, const MotionParam& param);
