/*
 * Saves recordings into a temporary folder, as scripts and as CSV traces, and compares the files
 * with exact text or reads them back through parseScript. Script tests follow a take from its
 * keys, markers and parameters to run lines, and for the marked take back again through
 * takeOfScript. Trace tests look at the states instead. The last tests cover paths that cannot be
 * written and the probe that tries a path beforehand, checking both the message and what is left
 * in the folder.
 */
#include "lab/recording_file.h"

#include "common/script.h"
#include "files.h"
#include "temp_folder.h"
#include "tool_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each frame gets the same spawn state, so these recordings differ only in their keys. That is
// enough for scripts, which are made from keys, and for saves that are meant to fail.
Recording recordingOf(const std::vector<unsigned>& keys) {
    Recording recording;
    for (const unsigned held : keys) {
        recording.add(held, spawnState());
    }
    return recording;
}

TEST(SaveScript, WritesAHeaderAndOneLinePerRunOfKeys) {
    support::TempFolder folder;
    Recording recording = recordingOf(
        {0u, 0u, kKeyRight, kKeyRight, kKeyRight, kKeyRight | kKeyJump, kKeyLeft | kKeySprint, 0u});
    // Going back to frame 7 and adding one replaces frame 8 with the same empty keys. The total
    // stays at 8 and the runs are unchanged, but the header must now count 1 rerecord.
    recording.seek(7);
    recording.add(0u, spawnState());  // a rerecord of the last frame
    std::string error;
    ASSERT_TRUE(saveScript(recording, folder.file("run.script").string(), error)) << error;
    EXPECT_EQ(support::readFile(folder.file("run.script")),
              "# Level one of Platform Test!, recorded by platform-lab:\n"
              "# 8 frames, 1 rerecords.\n"
              "2 -\n"
              "3 R\n"
              "1 RJ\n"
              "1 LS\n"
              "1 -\n");
    // The script must be the only name in the folder, so a save may not leave a helper file beside
    // it.
    EXPECT_EQ(support::namesIn(folder.path), std::vector<std::string>{"run.script"});
}

TEST(SaveScript, TheReplayToolReadsBackTheSameKeys) {
    support::TempFolder folder;
    std::vector<unsigned> keys;
    for (unsigned i = 0; i < 500; ++i) {
        // Integer division holds each value for one or two frames: i = 0 to 5 gives 0, 0, 1, 1, 2,
        // 2. The remainder by 16 then cycles through all the values from 0 to 15, so runs of
        // different lengths meet every mix of four key bits.
        keys.push_back((i * 7 / 13) % 16);
    }
    std::string error;
    ASSERT_TRUE(saveScript(recordingOf(keys), folder.file("s").string(), error)) << error;
    std::istringstream in(support::readFile(folder.file("s")));
    std::vector<KeyRun> runs;
    ScriptError bad{};
    ASSERT_TRUE(parseScript(in, runs, bad)) << bad.line << ": " << bad.message;
    std::vector<unsigned> read;
    for (const KeyRun& run : runs) {
        // A run is unrolled to one entry per frame, so the comparison does not depend on how the
        // frames were grouped into lines.
        read.insert(read.end(), static_cast<std::size_t>(run.count), run.keys);
    }
    EXPECT_EQ(read, keys);
}

// Markers are mark lines after the frames they name, and come back from the saved script where
// they were, with the keys and parameters: a take saved and loaded is the same take.
TEST(SaveScript, MarkersSurviveASaveAndALoad) {
    support::TempFolder folder;
    Recording take;
    MotionParams heavier;
    heavier.gravity = 1600;
    // Frames 1 to 3 hold nothing, 4 to 7 hold right, and 8 and 9 hold right with gravity 1600. The
    // mark at 2 splits the first run into 2 and 1, and the change of gravity splits the right run
    // into 4 and 2 though the keys stay the same. The mark at 7 is written before the set line,
    // because the new gravity begins with frame 8.
    take.append(0u, MotionParams{}, 3);
    take.append(kKeyRight, MotionParams{}, 4);
    take.append(kKeyRight, heavier, 2);
    take.mark(0, "spawn");
    take.mark(2, "mid run");
    take.mark(7, "heavier from here");
    take.mark(9, "end");
    std::string error;
    const std::string path = folder.file("marked.script").string();
    ASSERT_TRUE(saveScript(take, path, error)) << error;
    EXPECT_EQ(support::readFile(path),
              "# Level one of Platform Test!, recorded by platform-lab:\n"
              "# 9 frames, 0 rerecords.\n"
              "mark spawn\n"
              "2 -\n"
              "mark mid run\n"
              "1 -\n"
              "4 R\n"
              "mark heavier from here\n"
              "set gravity 1600\n"
              "2 R\n"
              "mark end\n");
    std::vector<KeyRun> runs;
    std::vector<std::string> marks;
    ScriptError bad{};
    ASSERT_TRUE(parseScript(support::readFile(path), runs, bad, &marks)) << bad.message;
    // Starts as true so that the check below passes only if takeOfScript itself sets it to false.
    bool cut = true;
    const Recording loaded = takeOfScript(runs, marks, kMaxRecordingFrames, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(loaded.keys, take.keys);
    ASSERT_EQ(loaded.markers.size(), take.markers.size());
    for (std::size_t i = 0; i < take.markers.size(); ++i) {
        EXPECT_EQ(loaded.markers[i].frame, take.markers[i].frame);
        EXPECT_EQ(loaded.markers[i].name, take.markers[i].name);
    }
    // Frame 0 is included: it stands for the values in force before the first frame.
    for (std::int64_t frame = 0; frame <= take.total(); ++frame) {
        EXPECT_TRUE(sameMotion(loaded.motionAt(frame), take.motionAt(frame))) << frame;
    }
}

// With no frames there is no run to write, not even a line with a count of 0.
TEST(SaveScript, AnEmptyRecordingIsOnlyTheHeader) {
    support::TempFolder folder;
    std::string error;
    ASSERT_TRUE(saveScript(Recording(), folder.file("e").string(), error)) << error;
    EXPECT_EQ(support::readFile(folder.file("e")),
              "# Level one of Platform Test!, recorded by platform-lab:\n"
              "# 0 frames, 0 rerecords.\n");
}

TEST(SaveTrace, WritesTheReplayToolsRowsFromTheStates) {
    support::TempFolder folder;
    Recording recording;
    FrameState first = spawnState();
    first.spawnPending = false;
    first.posX = 100;
    first.posY = 100;
    // Velocities are written with nine significant digits, enough to tell any two floats apart, so
    // -12.8f appears as -12.8000002. The very small one below must come out in exponent form.
    first.velY = -12.8f;
    recording.add(0u, first);
    FrameState second = first;
    second.posX = 103;
    second.posY = 104;
    second.velX = 3.2f;
    second.velY = -1.0e-7f;
    second.onGround = true;
    second.sprinting = true;
    second.powerTimer = 359;
    second.cameraX = 800;
    recording.add(kKeyRight | kKeySprint, second);
    std::string error;
    ASSERT_TRUE(saveTrace(recording, folder.file("t.csv").string(), error)) << error;
    // Rows start at frame 1: the recording's state before the first frame gets none.
    EXPECT_EQ(support::readFile(folder.file("t.csv")),
              "frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,"
              "powerTimer,cameraX\n"
              "1,-,100,100,0,-12.8000002,0,0,0,0,0,0\n"
              "2,RS,103,104,3.20000005,-1.00000001e-07,1,0,1,0,359,800\n");
}

TEST(RecordingFiles, AFailedWriteSaysWhyAndLeavesNothing) {
    support::TempFolder folder;
    fs::create_directory(folder.file("taken"));
    // A full device is written in place, and its failure said; a folder is refused.
    fs::create_symlink("/dev/full", folder.file("full"));
    const Recording recording = recordingOf({kKeyRight});
    const struct {
        const char* name;
        const char* reason;
        bool probeRefuses;  // a device's failure shows only when it is written
    } cases[] = {{"missing/run.script", "No such file or directory", true},
                 {"taken", "Is a directory", true},
                 {"full", "No space left on device", false}};
    for (const auto& c : cases) {
        const std::string path = folder.file(c.name).string();
        std::string error;
        EXPECT_FALSE(saveScript(recording, path, error)) << c.name;
        EXPECT_EQ(error, "cannot write '" + path + "': " + c.reason);
        // Cleared between the calls so that each one has to set its own message, and a text left
        // from the call before cannot pass for it.
        error.clear();
        EXPECT_FALSE(saveTrace(recording, path, error)) << c.name;
        EXPECT_EQ(error, "cannot write '" + path + "': " + c.reason);
        error.clear();
        EXPECT_EQ(probeOutput(path, error), !c.probeRefuses) << c.name;
        EXPECT_EQ(error, c.probeRefuses ? "cannot write '" + path + "': " + c.reason : "");
    }
    EXPECT_EQ(support::namesIn(folder.path), (std::vector<std::string>{"full", "taken"}));
    EXPECT_TRUE(fs::is_empty(folder.file("taken")));
    // The link must still be a link: a save that renamed a finished file over this path would have
    // replaced it with an ordinary file.
    EXPECT_TRUE(fs::is_symlink(folder.file("full")));
}

// A probe of a path that can be written must not show afterwards: the old file keeps its text, and
// the new name, though accepted, is not left behind as an empty file.
TEST(RecordingFiles, AProbeLeavesAnExistingFileAsItWas) {
    support::TempFolder folder;
    ASSERT_TRUE(support::writeFile(folder.file("old"), "keep me\n"));
    std::string error;
    EXPECT_TRUE(probeOutput(folder.file("old").string(), error)) << error;
    EXPECT_TRUE(probeOutput(folder.file("new").string(), error)) << error;
    EXPECT_EQ(support::readFile(folder.file("old")), "keep me\n");
    EXPECT_EQ(support::namesIn(folder.path), std::vector<std::string>{"old"});
}

}  // namespace
