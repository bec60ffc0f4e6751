// Movement parameters in scripts and on the command line: set lines, --set, their errors, and
// the game's values changing no byte of any golden trace.
#include "motion_cases.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace replay_test;

namespace {

constexpr const char* kGoldenNames[] = {"first-landing", "first-pillar", "power-up",
                                        "standing-jump"};

// The parameters as --help lists them: each name with the game's value.
std::vector<std::pair<std::string, std::string>> helpParameters(const std::string& help) {
    std::vector<std::pair<std::string, std::string>> params;
    const std::size_t start = help.find("Movement parameters");
    std::istringstream in(help.substr(start));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream words(line);
        std::string name;
        std::string value;
        words >> name >> value;
        params.emplace_back(name, value);
    }
    return params;
}

// The script with set lines of `params` before it and after each of its lines.
std::string withSets(const std::vector<std::pair<std::string, std::string>>& params,
                     const std::string& script) {
    std::string sets;
    for (const auto& [name, value] : params) {
        sets += "set " + name + " " + value + "\n";
    }
    std::string text = sets;
    for (const std::string& line : lines(script)) {
        text += line + "\n" + sets;
    }
    return text;
}

struct BadSet {
    const char* line;
    const char* message;
};

}  // namespace

// Each bad line comes after a good one and a comment, so the line number is 3.
TEST_F(ReplayTool, RejectsBadSetLinesBeforeAnyFrame) {
    const BadSet cases[] = {
        {"set", "missing parameter name after set"},
        {"set # a comment", "missing parameter name after set"},
        {"set gravity", "missing value after set gravity"},
        {"set gravity 800 900", "unexpected '900' after the value"},
        {"set Gravity 800", "unknown parameter 'Gravity'"},
        {"set speed 1", "unknown parameter 'speed'"},
        {"set gravity 1.5", "gravity value '1.5' is not a whole number"},
        {"set gravity 800px", "gravity value '800px' is not a whole number"},
        {"set gravity 1000001", "gravity value '1000001' is out of range (-1000000 to 1000000)"},
        {"set topSpeed -1", "topSpeed value '-1' is out of range (0 to 1000000)"},
        {"set powerupFrames 100000001",
         "powerupFrames value '100000001' is out of range (0 to 100000000)"},
        {"set gravity \v800", "gravity value '\\x0b800' is not a whole number"},
        {"set gravity +5", "gravity value '+5' is not a whole number"},
        {"set timeStep nan", "timeStep value 'nan' is not a decimal number"},
        {"set timeStep inf", "timeStep value 'inf' is not a decimal number"},
        {"set timeStep 0x1p3", "timeStep value '0x1p3' is not a decimal number"},
        {"set timeStep 0", "timeStep value '0' is out of range (above 0, at most 1)"},
        {"set timeStep 3e38", "timeStep value '3e38' is out of range (above 0, at most 1)"},
        {"set timeStep 3.2e-47", "timeStep value '3.2e-47' rounds to zero"},
        {"set sprintMultiplier 1e-50", "sprintMultiplier value '1e-50' rounds to zero"},
        {"set sprintMultiplier 1e39",
         "sprintMultiplier value '1e39' is out of range (-1000 to 1000)"},
        {"set roundingBias 1e400",
         "roundingBias value '1e400' is out of range (-1000000 to 1000000)"},
        {"set roundingBias half", "roundingBias value 'half' is not a decimal number"},
    };
    for (const BadSet& c : cases) {
        expectRefusedLine(c.line, c.message);
    }
}

TEST_F(ReplayTool, RefusesABadSetOption) {
    const std::string good = quote(script("5 R\n"));
    const BadSet cases[] = {
        {"--set", "--set needs a value (see --help)"},
        {"--set=", "--set needs a value (see --help)"},
        {"--set gravity", "--set needs NAME=VALUE, not 'gravity' (see --help)"},
        {"--set =800", "--set: unknown parameter '' (see --help)"},
        {"--set grav=800", "--set: unknown parameter 'grav' (see --help)"},
        {"--set gravity=", "--set: gravity value '' is not a whole number (see --help)"},
        {"--set gravity=abc", "--set: gravity value 'abc' is not a whole number (see --help)"},
        {"--set=timeStep=inf", "--set: timeStep value 'inf' is not a decimal number (see --help)"},
        {"--set 'gravity= 800'", "--set: gravity value ' 800' is not a whole number (see --help)"},
        {"--set 'gravity=800 '", "--set: gravity value '800 ' is not a whole number (see --help)"},
        {"--set gravity=0x10", "--set: gravity value '0x10' is not a whole number (see --help)"},
        {"--set gravity=800 --set jumpSpeed=9999999",
         "--set: jumpSpeed value '9999999' is out of range (-1000000 to 1000000) (see --help)"},
    };
    for (const BadSet& c : cases) {
        SCOPED_TRACE(c.line);
        const ToolRun result = run(good + " " + c.line);
        EXPECT_EQ(result.status, kStatusBadInput);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("platform-replay: ") + c.message + "\n");
    }
}

TEST_F(ReplayTool, TheGamesValuesChangeNoByteOfTheGoldenTraces) {
    const auto params = helpParameters(run("--help").out);
    ASSERT_EQ(params.size(), 10u);
    std::string setOptions;
    for (const auto& [name, value] : params) {
        setOptions += "--set " + name + "=" + value + " ";
    }
    for (const char* name : kGoldenNames) {
        SCOPED_TRACE(name);
        const std::string golden = readFile(fs::path(kGoldenDir) / (std::string(name) + ".csv"));
        const std::string text = readFile(fs::path(kGoldenDir) / (std::string(name) + ".script"));
        const ToolRun sets = run(quote(script(withSets(params, text))));
        EXPECT_EQ(sets.status, 0) << sets.err;
        EXPECT_EQ(sets.out, golden);
        const ToolRun options = run(setOptions + quote(script(text)));
        EXPECT_EQ(options.status, 0) << options.err;
        EXPECT_EQ(options.out, golden);
    }
}

// A changed gravity from a set line before the first frame, from --set, and from a set line
// that a later one overrides: each is the spawn fall the model works out for that gravity.
TEST_F(ReplayTool, AChangedGravityGivesItsSpawnFall) {
    for (const motion_cases::FallCase& c : motion_cases::kFallCases) {
        SCOPED_TRACE(c.what);
        const std::string gravity = std::to_string(c.gravity);
        const std::string fall = "200 -\n";
        const ToolRun runs[] = {
            run(quote(script("set gravity " + gravity + "\n" + fall))),
            run("--set gravity=" + gravity + " " + quote(script(fall))),
            run("--set gravity=1 " + quote(script("set gravity " + gravity + "\n" + fall))),
        };
        for (const ToolRun& result : runs) {
            EXPECT_EQ(result.status, 0) << result.err;
            const std::vector<Frame> frames = parseCsv(result.out);
            ASSERT_EQ(frames.size(), 200u);
            int firstPixel = 0;
            int landing = 0;
            for (const Frame& f : frames) {
                if (firstPixel == 0 && f.posY != frames[0].posY) {
                    firstPixel = static_cast<int>(f.frame);
                }
                if (landing == 0 && f.onGround != 0) {
                    landing = static_cast<int>(f.frame);
                    EXPECT_EQ(f.posY, c.landingY);
                }
            }
            EXPECT_EQ(firstPixel, c.firstPixelFrame);
            EXPECT_EQ(landing, c.landingFrame);
        }
    }
}

// A set line changes the frames after it and none before.
TEST_F(ReplayTool, ASetLineChangesOnlyTheFramesAfterIt) {
    const ToolRun plain = run(quote(script("59 -\n1 J\n60 -\n")));
    const ToolRun higher = run(quote(script("59 -\nset jumpSpeed 700\n1 J\n60 -\n")));
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(higher.status, 0) << higher.err;
    const std::vector<Frame> a = parseCsv(plain.out);
    const std::vector<Frame> b = parseCsv(higher.out);
    ASSERT_EQ(a.size(), 120u);
    ASSERT_EQ(b.size(), 120u);
    const std::vector<std::string> rowsA = lines(plain.out);
    const std::vector<std::string> rowsB = lines(higher.out);
    for (int frame = 1; frame <= 59; ++frame) {
        EXPECT_EQ(rowsA[frame], rowsB[frame]) << "frame " << frame;
    }
    int topA = a[59].posY;
    int topB = b[59].posY;
    for (int i = 59; i < 120; ++i) {
        topA = std::min(topA, a[i].posY);
        topB = std::min(topB, b[i].posY);
    }
    // Worked out by the model: the game's jump rises 152 pixels, one at 700 rises 301.
    for (const motion_cases::JumpHeightCase& c : motion_cases::kJumpHeightCases) {
        EXPECT_EQ(a[58].posY - (c.jumpSpeed == 500 ? topA : topB), c.height) << c.what;
    }
}
