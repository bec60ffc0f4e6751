/*
 * Pins down which column two trace rows first differ in, and which rows pass as well formed for an
 * expected frame.
 */
#include "replay/trace_compare.h"
#include "common/csv.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReplayTrace, ComparesRowsByField) {
    const std::string row = "61,J,100,392,0,487.200012,0,0,0,0,0,0\n";
    EXPECT_EQ(firstDifferentColumn(row, row), -1);
    EXPECT_EQ(firstDifferentColumn(row, "61,J,100,392,0,487.200012,0,0,0,0,0,0"), -1);
    EXPECT_EQ(firstDifferentColumn(row, "61,J,100,392,0,487.200013,0,0,0,0,0,0\n"), 5);
    EXPECT_EQ(firstDifferentColumn(row, "61,J,100,392,0,487.200012,0,0,0,0,0,1\n"), 11);
    // Eleven fields fill columns 0 to 10, so the first difference is the absent column 11.
    EXPECT_EQ(firstDifferentColumn(row, "61,J,100,392,0,487.200012,0,0,0,0,0\n"), 11);
    std::string reason;
    EXPECT_TRUE(isTraceRow(row, 61, reason)) << reason;
    EXPECT_TRUE(isTraceRow("9,LRJS,-2147483648,2147483647,-0,nan,1,1,1,1,-5,800\n", 9, reason))
        << reason;
    // The row is unchanged; only the expected frame, 62 against its 61, makes it fail.
    EXPECT_FALSE(isTraceRow(row, 62, reason));
    EXPECT_FALSE(isTraceRow("61,J,100,392,0,487.2000120,0,0,0,0,0,0\n", 61, reason));
    EXPECT_FALSE(isTraceRow("61,J,100,392,0,487.200012,2,0,0,0,0,0\n", 61, reason));
    // One more than the 32-bit maximum accepted above.
    EXPECT_FALSE(isTraceRow("61,J,2147483648,392,0,487.200012,0,0,0,0,0,0\n", 61, reason));
    EXPECT_FALSE(isTraceRow("61,J,+100,392,0,487.200012,0,0,0,0,0,0\n", 61, reason));
    EXPECT_EQ(columnName(0), "frame");
    EXPECT_EQ(columnName(11), "cameraX");
}
