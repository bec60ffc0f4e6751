// The movement parameters as --help lists them, and set values read exactly.
#include "common/script.h"
#include "motion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ReplayParameters, HelpListsEachOnALineOfItsOwn) {
    const std::string help = "\n" + motionParamLines();
    const MotionParams game;
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        SCOPED_TRACE(param.name);
        const std::string value = motionParamText(game, param);
        const std::string range = motionParamRange(param);
        std::string line = std::string("  ") + param.name;
        line.resize(20, ' ');
        line += value;
        line.resize(33, ' ');
        line += range;
        line.resize(54, ' ');
        EXPECT_NE(help.find("\n" + line + param.unit + "\n"), std::string::npos) << help;
    }
}

TEST(ReplayParameters, ASetValueIsAppliedToTheBit) {
    struct Case {
        const char* name;
        const char* value;
    } const cases[] = {{"timeStep", "0.0160000008"}, {"timeStep", "3.5e-3"},
                       {"sprintMultiplier", "2.5"},  {"roundingBias", "0.49999999999999994"},
                       {"gravity", "-1000000"},      {"powerupFrames", "100000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        KeyRun run{};
        std::string message;
        ASSERT_TRUE(parseSet(c.name, c.value, run, message)) << message;
        EXPECT_EQ(run.count, 0);
        MotionParams applied;
        applySet(run, applied);
        MotionParams direct;
        ASSERT_TRUE(setMotionParam(direct, *run.param(), c.value, message)) << message;
        EXPECT_EQ(motionParamText(applied, *run.param()), motionParamText(direct, *run.param()));
    }
}

TEST(ReplayParameters, ASetLineIsARunOfNoFrames) {
    std::vector<KeyRun> runs;
    ScriptError error{};
    ASSERT_TRUE(parseScript("10 R\n  set\tgravity 1600  # heavier\n5 -\n", runs, error));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].count, 0);
    EXPECT_STREQ(runs[1].param()->name, "gravity");
    EXPECT_EQ(runs[1].value, 1600.0);
    EXPECT_EQ(runs[0].param(), nullptr);
    EXPECT_EQ(totalFrames(runs), 15);
}

}  // namespace
