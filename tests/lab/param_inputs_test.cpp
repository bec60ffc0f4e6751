// The panel's movement-parameter fields: the text entered is what is checked, by the check a
// script's set line goes through, and a refusal quotes it and stays beside its own field.
#include "lab/param_inputs.h"

#include "motion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int indexOf(const std::string& name) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        if (name == kMotionParams[i].name) {
            return i;
        }
    }
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// Text that the number inputs used to change on the way in: a dropped exponent, a 32-bit
// wrap, a number the user never typed in the message, text that typed nothing; and a time
// step of zero or less, which would stop time.
TEST(ParamInputs, ARefusalQuotesTheTextAsEntered) {
    const struct {
        const char* param;
        const char* text;
        const char* refusal;
    } cases[] = {
        {"gravity", "1e40", "gravity value '1e40' is not a whole number"},
        {"powerupFrames", "4294967396",
         "powerupFrames value '4294967396' is out of range (0 to 100000000)"},
        {"powerupFrames", "99999999999",
         "powerupFrames value '99999999999' is out of range (0 to 100000000)"},
        {"accelFactor", "2147483648", "accelFactor value '2147483648' is out of range (0 to 1000)"},
        {"topSpeed", "abc", "topSpeed value 'abc' is not a whole number"},
        {"gravity", "nan", "gravity value 'nan' is not a whole number"},
        {"sprintMultiplier", "nan", "sprintMultiplier value 'nan' is not a decimal number"},
        {"timeStep", "0", "timeStep value '0' is out of range (above 0, at most 1)"},
        {"timeStep", "-0.016", "timeStep value '-0.016' is out of range (above 0, at most 1)"},
        {"jumpSpeed", "", "jumpSpeed value '' is not a whole number"},
    };
    for (const auto& c : cases) {
        ParamInputs inputs;
        MotionParams motion;
        const int i = indexOf(c.param);
        inputs.show(motion);
        inputs.fields[static_cast<std::size_t>(i)].text = c.text;
        EXPECT_FALSE(inputs.enter(i, motion)) << c.text;
        EXPECT_EQ(inputs.fields[static_cast<std::size_t>(i)].refusal, c.refusal);
        EXPECT_EQ(motionParamText(motion, kMotionParams[i]),
                  motionParamText(MotionParams{}, kMotionParams[i]))
            << "a refused value changes nothing";
        // The field keeps the text refused, for mending.
        inputs.show(motion);
        EXPECT_EQ(inputs.fields[static_cast<std::size_t>(i)].text, c.text);
    }
}

TEST(ParamInputs, ARefusalStaysBesideItsFieldUntilThatFieldChanges) {
    ParamInputs inputs;
    MotionParams motion;
    const int gravity = indexOf("gravity");
    const int topSpeed = indexOf("topSpeed");
    inputs.show(motion);
    inputs.fields[static_cast<std::size_t>(gravity)].text = "1e40";
    ASSERT_FALSE(inputs.enter(gravity, motion));

    // A good change elsewhere leaves it.
    inputs.fields[static_cast<std::size_t>(topSpeed)].text = "300";
    ASSERT_TRUE(inputs.enter(topSpeed, motion));
    EXPECT_EQ(motion.topSpeed, 300);
    inputs.show(motion);
    EXPECT_EQ(inputs.fields[static_cast<std::size_t>(topSpeed)].refusal, "");
    EXPECT_NE(inputs.fields[static_cast<std::size_t>(gravity)].refusal, "");

    // The parameter changed another way (a reset, a rewind) clears it and shows the value.
    motion.gravity = 1200;
    inputs.show(motion);
    EXPECT_EQ(inputs.fields[static_cast<std::size_t>(gravity)].refusal, "");
    EXPECT_EQ(inputs.fields[static_cast<std::size_t>(gravity)].text, "1200");

    // And a good value entered in the field itself clears it too.
    inputs.fields[static_cast<std::size_t>(gravity)].text = "x";
    ASSERT_FALSE(inputs.enter(gravity, motion));
    inputs.fields[static_cast<std::size_t>(gravity)].text = "1600";
    EXPECT_TRUE(inputs.enter(gravity, motion));
    EXPECT_EQ(motion.gravity, 1600);
    EXPECT_EQ(inputs.fields[static_cast<std::size_t>(gravity)].refusal, "");
}

// A field being typed in keeps what is typed while the value it shows changes underneath.
TEST(ParamInputs, AFieldBeingTypedInKeepsItsText) {
    ParamInputs inputs;
    MotionParams motion;
    const int gravity = indexOf("gravity");
    inputs.show(motion);
    EXPECT_EQ(inputs.fields[static_cast<std::size_t>(gravity)].text, "800");
    inputs.fields[static_cast<std::size_t>(gravity)].typing = true;
    inputs.fields[static_cast<std::size_t>(gravity)].text = "16";
    motion.gravity = 900;
    inputs.show(motion);
    EXPECT_EQ(inputs.fields[static_cast<std::size_t>(gravity)].text, "16");
}

}  // namespace
