#include "common/frames_folder.h"
#include "common/frame_writer.h"
#include "common/input_file.h"
#include "common/output_file.h"
#include "failing_allocation.h"
#include "temp_folder.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

TEST(ReplayFrames, NamesHaveTheDigitsOfTheLastFrame) {
    const std::pair<std::int64_t, int> cases[] = {
        {0, 6}, {1, 6}, {999999, 6}, {1000000, 7}, {9999999, 7}, {100000000, 9}, {INT64_MAX, 19}};
    for (const auto& [last, digits] : cases) {
        EXPECT_EQ(frameDigits(last), digits) << last;
    }
    const support::TempFolder scratch("replay-frames");
    ASSERT_FALSE(scratch.path.empty());
    const std::string dir = (scratch.path / "frames").string();
    {
        FramesFolder folder;
        std::string error;
        ASSERT_TRUE(folder.open(dir, 1234567, error)) << error;
        EXPECT_EQ(folder.finalPath(89), dir + "/frame-0000089.png");
        // Made under a short hidden name beside it, whatever its own name's length.
        EXPECT_EQ(folder.tempPath(89).rfind((scratch.path / ".tmp-").string(), 0), 0u);
        ASSERT_TRUE(writeWholeFile(folder.tempPath(89), "x", 1));
        ASSERT_TRUE(folder.commit());
    }
    std::string text;
    ASSERT_TRUE(readWholeFile(dir + "/frame-0000089.png", text));
    EXPECT_EQ(text, "x");
}

// Running out of memory while a picture is encoded on a thread beside the one that draws it
// fails the picture, named as the run names it, as a picture that cannot be written does; it
// does not abort the tool.
TEST(ReplayFrames, AnEncoderOutOfMemoryFailsItsPicture) {
    const support::TempFolder scratch("replay-encoder");
    ASSERT_FALSE(scratch.path.empty());
    FrameWriter writer(8, 4, 1);
    std::string error;
    {
        FailingAllocation failing;
        ASSERT_NE(writer.next(), nullptr);
        writer.write((scratch.path / "frame-1.png").string(), "frames/frame-000001.png");
        EXPECT_FALSE(writer.finish(error));
        EXPECT_TRUE(failing.failed());
    }
    EXPECT_EQ(error, "cannot write 'frames/frame-000001.png': out of memory");
}
