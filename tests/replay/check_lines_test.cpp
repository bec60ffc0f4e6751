#include "tool_fixture.h"

namespace replay_test {
namespace {

using CheckLines = ReplayTool;

// The power-up script lands in frame 59 and takes the power-up in frame 199 (its golden trace).
TEST_F(CheckLines, TrueChecksPlayOnAndAFalseOneStopsThere) {
    const fs::path good = script(
        "59 -\ncheck onGround == 1 and stand 4\n1 -\n1 RJS\n129 RS\n1 RJS\n"
        "check velY > 0\n8 RS\ncheck touch 6 and powerTimer == 360 # taken\n12 RS\n");
    const ToolRun passed = run(quote(good) + " --last");
    EXPECT_EQ(passed.status, 0) << passed.err;
    EXPECT_EQ(passed.err, "");
    ASSERT_EQ(lines(passed.out).size(), 2u);
    EXPECT_EQ(lines(passed.out)[1].substr(0, 4), "211,");

    const fs::path bad = script("59 -\n\ncheck posX >= 500 and velY < 0\n100 R\n");
    const ToolRun failed = run(quote(bad));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "platform-replay: " + bad.string() +
                              ":3: check posX >= 500 and velY < 0 failed at frame 59: posX 100, "
                              "velY 0\n");
    // The CSV goes as far as the frame checked.
    ASSERT_EQ(lines(failed.out).size(), 60u);
    EXPECT_EQ(lines(failed.out).back().substr(0, 3), "59,");
    const ToolRun standing = run(quote(script("60 -\ncheck touch 6\n")));
    EXPECT_EQ(standing.err, "platform-replay: " + (capture / "script").string() +
                                ":2: check touch 6 failed at frame 60: posX 100, posY 400\n");
}

TEST_F(CheckLines, BadConditionsAreRefusedBeforeAnyFrame) {
    expectRefusedLine("check posX >", "check: the number after 'posX' is missing at the end");
    expectRefusedLine("check", "check: the goal is empty");
    expectRefusedLine("check keys == 1", "check: keys is not a number: compare another field");
    expectRefusedLine("check touch 7", "check: touch needs an object number from 1 to 6, not '7'");
    expectRefusedLine("check stand 0", "check: stand needs an object number from 1, not '0'");
    const fs::path first = script("# nothing played yet\ncheck posX >= 0\n10 R\n");
    const ToolRun before = run(quote(first));
    EXPECT_EQ(before.status, kStatusBadInput);
    EXPECT_EQ(before.out, "");
    EXPECT_EQ(before.err, "platform-replay: " + first.string() +
                              ":2: a check line checks the frame before it, and no frame comes "
                              "before this one\n");
}

}  // namespace
}  // namespace replay_test
