/*
 * Checks how parseVary turns NAME=A..B:STEP into a parameter's decimal texts and the settings made
 * from them, and how it refuses a bad range. The first test feeds each text through parseSet and
 * wants the same parameter index and value, tying a varied value to a single --set. The second
 * wants false and a message that begins with the expected words.
 */
#include "sweep/sweep_range.h"
#include "motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The values are worked out in decimal, never by adding a float step: 0.1 ten times is 1, and
// each value sets the parameter to the same bits as --set with its text would.
TEST(SweepRange, GivesEveryValueFromTheFirstUpToTheLastExactly) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"gravity=600..800:50", {"600", "650", "700", "750", "800"}},
        {"gravity=600..790:50", {"600", "650", "700", "750"}},  // up to the last, not past it
        {"gravity=700..700:5", {"700"}},
        {"gravity=-100..100:100", {"-100", "0", "100"}},
        {"sprintMultiplier=0.9..1.3:0.1", {"0.9", "1", "1.1", "1.2", "1.3"}},
        {"sprintMultiplier=1..2:0.25", {"1", "1.25", "1.5", "1.75", "2"}},
        {"roundingBias=-0.5..0.5:0.5", {"-0.5", "0", "0.5"}},
        {"timeStep=0.01..0.02:0.005", {"0.01", "0.015", "0.02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VariedParam varied;
        std::string error;
        ASSERT_TRUE(parseVary(c.text, varied, error)) << error;
        // Compared as strings, so the spelling counts too: 0.9..1.3:0.1 must give "1" after "0.9",
        // neither "1.0" nor a drifted 0.99999.
        EXPECT_EQ(varied.texts, c.values);
        // Asserted, not just expected, because the loop below indexes varied.sets by the expected
        // values' count.
        ASSERT_EQ(varied.sets.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            KeyRun set{};
            std::string message;
            ASSERT_TRUE(parseSet(varied.param->name, c.values[i], set, message)) << message;
            EXPECT_EQ(varied.sets[i].paramIndex, set.paramIndex);
            // Exact equality on purpose: a tolerance would let through a value reached by repeated
            // float addition.
            EXPECT_EQ(varied.sets[i].value, set.value);
        }
    }
}

// A bad range is refused with the range in quotes and what is wrong with it.
TEST(SweepRange, RefusesABadRangeQuotingIt) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The values within a range are checked too, not only its form: 400..401:0.5 is refused for
    // its middle value, 400.5, and 0..100000:1 for its 100001 values.
    const Case cases[] = {
        {"gravity=", "--vary 'gravity=': the range is empty: it needs A..B:STEP"},
        {"gravity=..:5", "--vary 'gravity=..:5': the range is empty: it needs A..B:STEP"},
        {"gravity=600..:5", "--vary 'gravity=600..:5': the range is empty: it needs A..B:STEP"},
        {"gravity=1200..600:50",
         "--vary 'gravity=1200..600:50': the range is reversed: A is "
         "above B"},
        {"gravity=600..1200:0", "--vary 'gravity=600..1200:0': the step is zero"},
        {"gravity=600..1200:0.00", "--vary 'gravity=600..1200:0.00': the step is zero"},
        {"gravity=600..1200:-50", "--vary 'gravity=600..1200:-50': the step must be above zero"},
        {"gravity=600..1200", "--vary 'gravity=600..1200': needs a step, as in A..B:STEP"},
        {"gravity=6e2..1200:50",
         "--vary 'gravity=6e2..1200:50': A, B and STEP must be plain "
         "decimal numbers"},
        {"gravity", "--vary 'gravity': needs NAME=A..B:STEP"},
        {"gravitas=1..2:1", "--vary 'gravitas=1..2:1': unknown parameter 'gravitas'"},
        {"accelFactor=990..1010:10",
         "--vary 'accelFactor=990..1010:10': accelFactor value '1010' is out of range"},
        {"timeStep=0..0.5:0.25",
         "--vary 'timeStep=0..0.5:0.25': timeStep value '0' is out of range"},
        {"jumpSpeed=400..401:0.5", "--vary 'jumpSpeed=400..401:0.5': jumpSpeed value '400.5' "},
        {"gravity=0..100000:1", "--vary 'gravity=0..100000:1': more than 10000 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VariedParam varied;
        std::string error;
        EXPECT_FALSE(parseVary(c.text, varied, error));
        // Matches only the start of the message: rfind from position 0 gives 0 for a prefix and
        // npos otherwise. So a case may stop early, as the jumpSpeed one does after the quoted
        // value.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
