// The lab's take as a speedrun tool's movie, in process on SDL's dummy driver: read-only and
// read-write stepping, the branches each re-record keeps, markers, a frame picked beyond the
// frames played, the key lamps, open and save in place, and a save written beside the frames.
#include "lab/lab.h"
#include "paused_lab.h"

#include "common/script_file.h"
#include "constants.h"
#include "files.h"
#include "lab/recording_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kGoldenScript = REPLAY_GOLDEN_DIR "/power-up.script";
constexpr const char* kGoldenTrace = REPLAY_GOLDEN_DIR "/power-up.csv";
constexpr std::int64_t kGoldenFrames = 211;

std::vector<KeyRun> readRuns(const std::string& path, std::vector<std::string>* marks = nullptr) {
    std::vector<KeyRun> runs;
    Failure failure;
    EXPECT_TRUE(readScriptFile(path, "script", runs, failure, marks)) << failure.message;
    return runs;
}

// A lab started with a script, paused before it plays anything.
class ScriptLab : public ::testing::Test {
  protected:
    support::TempFolder folder;
    Lab lab;

    void start(const std::string& script) {
        lab.core.init();
        std::vector<std::string> marks;
        const std::vector<KeyRun> runs = readRuns(script, &marks);
        std::string error;
        ASSERT_TRUE(lab.start(runs, kSpriteSheet, error, marks)) << error;
        lab.files.recordPath = script;  // as the lab's main has it: Save writes back to the script
        lab.perform(Action::kPauseResume);
        lab.playback.mode = Lab::Mode::kPaused;
    }

    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    void steps(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            lab.perform(Action::kStepForward);
        }
    }

    std::string trace(Recording& take) {
        lab.frames->playRecorded(take, take.total(), take.total());
        std::string error;
        const std::string path = folder.file("trace.csv").string();
        EXPECT_TRUE(saveTrace(take, path, error)) << error;
        return support::readFile(path);
    }
};

TEST_F(ScriptLab, AScriptStartsReadOnlyAndWithoutOneTheLabStartsReadWrite) {
    start(kGoldenScript);
    EXPECT_EQ(lab.playback.edit, Lab::Edit::kReadOnly);
    EXPECT_EQ(lab.take.recording.total(), kGoldenFrames) << "the script is the take";
    EXPECT_EQ(lab.take.recording.played(), 0);
    Lab live;
    EXPECT_EQ(live.playback.edit, Lab::Edit::kReadWrite);
    EXPECT_EQ(live.playback.mode, Lab::Mode::kLive);
}

// A script ending on a mark, as platform-check writes a finding, opens with the objects outlined
// and the block it names apart (the lab pauses at its last frame, the marked one, as at any
// script's end); a mark elsewhere leaves the overlay as it was.
TEST_F(ScriptLab, AScriptEndingOnAMarkOpensWithTheObjectsOutlined) {
    const struct {
        const char* script;
        bool objects;
        int concerned;  // the object outlined apart, by index
    } cases[] = {
        {"# platform-check: inside breaks at frame 20\n20 R\nmark inside breaks at block 4\n", true,
         3},
        {"20 R\nmark ground breaks\n", true, -1},
        {"20 R\nmark inside breaks at block 7\n", true, -1},  // level one has six
        {"20 R\nmark halfway\n5 -\n", false, -1},
        {"20 R\n", false, -1},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file("finding.script").string();
        ASSERT_TRUE(support::writeFile(path, c.script));
        Lab opened;
        opened.core.init();
        std::vector<std::string> marks;
        const std::vector<KeyRun> runs = readRuns(path, &marks);
        std::string error;
        ASSERT_TRUE(opened.start(runs, kSpriteSheet, error, marks)) << error;
        EXPECT_EQ(opened.view.overlays.objects, c.objects) << c.script;
        EXPECT_EQ(opened.view.overlays.concerned, c.concerned) << c.script;
        EXPECT_EQ(opened.playback.mode, Lab::Mode::kPlay)
            << "it plays to the end, and pauses there";
        opened.stop();
        opened.core.close();
    }
}

// Stepping in read-only plays the take's own keys, whatever is held, and changes nothing of
// it; past its last frame the keys held go on live.
TEST_F(ScriptLab, ReadOnlySteppingPlaysTheTakesOwnKeysToItsTrace) {
    start(kGoldenScript);
    const std::vector<std::uint8_t> keys = lab.take.recording.keys;
    lab.playback.liveKeys = kKeyLeft | kKeyJump;
    steps(kGoldenFrames);
    EXPECT_EQ(lab.take.recording.keys, keys);
    EXPECT_EQ(lab.take.recording.rerecords, 0);
    EXPECT_TRUE(lab.take.branches.list.empty());
    EXPECT_EQ(trace(lab.take.recording), support::readFile(kGoldenTrace));
    // Back and on again through played frames: the same.
    lab.take.recording.seek(40);
    steps(50);
    EXPECT_EQ(lab.take.recording.position, 90);
    EXPECT_EQ(lab.take.recording.keys, keys);
    lab.take.recording.seek(kGoldenFrames);
    steps(2);
    EXPECT_EQ(lab.take.recording.total(), kGoldenFrames + 2);
    EXPECT_EQ(lab.take.recording.keysOf(kGoldenFrames + 2), kKeyLeft | kKeyJump);
    EXPECT_EQ(lab.take.recording.rerecords, 0);
}

// In read-write a step from an earlier frame re-records with the keys held; the take it
// replaced is a branch, and loading that branch undoes the re-record exactly.
TEST_F(ScriptLab, AReadWriteStepReRecordsAndLoadingItsBranchUndoesIt) {
    start(kGoldenScript);
    steps(kGoldenFrames);
    lab.take.recording.seek(100);
    lab.perform(Action::kToggleEdit);
    ASSERT_EQ(lab.playback.edit, Lab::Edit::kReadWrite);
    lab.playback.liveKeys = kKeyLeft;
    steps(20);
    EXPECT_EQ(lab.take.recording.total(), 120);
    EXPECT_EQ(lab.take.recording.rerecords, 1);
    EXPECT_EQ(lab.take.recording.keysOf(101), kKeyLeft);
    ASSERT_EQ(lab.take.branches.list.size(), 1u);
    EXPECT_EQ(lab.take.branches.list[0].origin, "re-recorded from frame 100");
    EXPECT_EQ(lab.take.branches.list[0].take.total(), kGoldenFrames);
    const std::vector<std::uint8_t> second = lab.take.recording.keys;

    lab.loadBranch(0);
    EXPECT_EQ(lab.take.recording.total(), kGoldenFrames);
    EXPECT_EQ(lab.take.recording.position, 100);
    EXPECT_EQ(lab.take.recording.rerecords, 0);
    ASSERT_EQ(lab.take.branches.list.size(), 1u);
    EXPECT_EQ(lab.take.branches.list[0].take.keys, second);
    EXPECT_EQ(trace(lab.take.recording), support::readFile(kGoldenTrace));
}

TEST_F(ScriptLab, MarkersAreSetFoundAndKeptInTheSavedScript) {
    ASSERT_TRUE(support::writeFile(folder.file("marked.script"),
                                   "mark spawn\n60 -\nmark take-off\n1 RJS\n129 RS\n"));
    start(folder.file("marked.script").string());
    ASSERT_EQ(lab.take.recording.markers.size(), 2u);
    EXPECT_EQ(lab.take.recording.markers[1].frame, 60);
    steps(100);
    lab.view.typed.markName = "  over the pillar ";
    lab.perform(Action::kMark);
    ASSERT_NE(lab.take.recording.markerAt(100), nullptr);
    EXPECT_EQ(lab.take.recording.markerAt(100)->name, "over the pillar");
    EXPECT_EQ(lab.view.typed.markName, "");
    lab.seekTo(120);
    while (lab.playback.seekTarget >= 0) {
        lab.tick();
    }
    lab.perform(Action::kMark);
    ASSERT_NE(lab.take.recording.markerAt(120), nullptr);
    EXPECT_EQ(lab.take.recording.markerAt(120)->name, "frame 120") << "no name typed";
    lab.view.typed.markName = "bad # name";
    lab.seekTo(30);
    lab.perform(Action::kMark);
    EXPECT_EQ(lab.take.recording.markerAt(30), nullptr);
    EXPECT_EQ(lab.view.typed.markRefusal,
              "mark label 'bad # name' holds '#', which would start a comment");
    lab.perform(Action::kNextMarker);
    EXPECT_EQ(lab.take.recording.position, 60);
    lab.perform(Action::kNextMarker);
    EXPECT_EQ(lab.take.recording.position, 100);
    lab.perform(Action::kPreviousMarker);
    lab.perform(Action::kPreviousMarker);
    EXPECT_EQ(lab.take.recording.position, 0);

    // Saved in place, the markers are mark lines; opened again, they are back where they were.
    lab.perform(Action::kSave);
    ASSERT_TRUE(lab.finishSave()) << lab.view.message;
    const std::string saved = support::readFile(folder.file("marked.script"));
    EXPECT_NE(saved.find("\nmark spawn\n60 -\nmark take-off\n1 RJS\n39 RS\nmark over the pillar\n"
                         "20 RS\nmark frame 120\n70 RS\n"),
              std::string::npos)
        << saved;
    ASSERT_TRUE(lab.openRecording(folder.file("marked.script").string()));
    ASSERT_EQ(lab.take.recording.markers.size(), 4u);
    EXPECT_EQ(lab.take.recording.markers[2].name, "over the pillar");
    EXPECT_EQ(lab.take.recording.markers[3].frame, 120);
}

// Open loads a script paused at frame 0 in read-only, the take it replaces kept as a branch;
// Save writes it back where it came from, and saving that again changes no byte.
TEST_F(ScriptLab, OpenAndSaveInPlaceRoundTrip) {
    start(kGoldenScript);
    steps(50);
    ASSERT_TRUE(support::writeFile(folder.file("other.script"),
                                   "# mine\n30 -\nset gravity 1600\n\n40 R # run\nmark end\n"));
    ASSERT_TRUE(lab.openRecording(folder.file("other.script").string()));
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_EQ(lab.playback.edit, Lab::Edit::kReadOnly);
    EXPECT_EQ(lab.take.recording.position, 0);
    EXPECT_EQ(lab.take.recording.total(), 70);
    EXPECT_EQ(lab.files.recordPath, folder.file("other.script").string());
    ASSERT_EQ(lab.take.branches.list.size(), 1u);
    EXPECT_EQ(lab.take.branches.list[0].take.total(), kGoldenFrames);

    lab.perform(Action::kSave);
    ASSERT_TRUE(lab.finishSave()) << lab.view.message;
    const std::string once = support::readFile(folder.file("other.script"));
    EXPECT_NE(once.find("30 -\nset gravity 1600\n40 R\nmark end\n"), std::string::npos) << once;
    EXPECT_NE(support::readFile(folder.file("other.branch-1.script")).find("\n129 RS\n"),
              std::string::npos)
        << "the branch beside it";
    ASSERT_TRUE(lab.openRecording(folder.file("other.script").string()));
    lab.files.saveBranches = false;
    lab.perform(Action::kSave);
    ASSERT_TRUE(lab.finishSave()) << lab.view.message;
    EXPECT_EQ(support::readFile(folder.file("other.script")), once);

    // A bad script is reported and the take stays.
    ASSERT_TRUE(support::writeFile(folder.file("bad.script"), "5 R\n5 X\n"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(lab.openRecording(folder.file("bad.script").string()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(lab.view.message.find("bad.script:2: unknown key 'X'"), std::string::npos)
        << lab.view.message;
    EXPECT_EQ(lab.take.recording.total(), 70);
    // Save as writes a new file only, and it becomes the file saved to.
    lab.saveAs(folder.file("bad.script").string());
    EXPECT_NE(lab.view.message.find("is there already"), std::string::npos) << lab.view.message;
    lab.saveAs(folder.file("new.script").string());
    ASSERT_TRUE(lab.finishSave()) << lab.view.message;
    EXPECT_EQ(support::readFile(folder.file("new.script")), once);
    EXPECT_EQ(lab.files.recordPath, folder.file("new.script").string());

    // An input the lab keeps, the ghost's script, is never saved over, even opened.
    const std::string ghost = folder.file("ghost.script").string();
    ASSERT_TRUE(support::writeFile(ghost, "9 R\n"));
    lab.files.keptFiles.push_back({"the ghost script", ghost});
    ASSERT_TRUE(lab.openRecording(ghost));
    lab.perform(Action::kSave);
    EXPECT_FALSE(lab.files.job.busy());
    EXPECT_EQ(lab.view.message, "'" + ghost + "' is the ghost script; save as another file");
    EXPECT_EQ(support::readFile(ghost), "9 R\n");
}

// Open level plays a Tiled map from then on: a new take on it, the take on level one kept as a
// branch, and its frames are the replay tool's frames of that level.
TEST_F(ScriptLab, OpeningALevelStartsANewTakeOnIt) {
    const std::string level = LEVELS_DIR "/tile-floor.tmj";
    start(kGoldenScript);
    steps(50);
    ASSERT_TRUE(lab.openLevel(level)) << lab.view.message;
    EXPECT_EQ(lab.take.levelName, "tile-floor.tmj");
    EXPECT_EQ(lab.take.recording.total(), 0);
    EXPECT_EQ(lab.take.recording.level, "tile-floor.tmj");
    EXPECT_EQ(lab.playback.edit, Lab::Edit::kReadWrite);
    ASSERT_EQ(lab.take.branches.list.size(), 1u);
    EXPECT_EQ(lab.take.branches.list[0].take.level, kLevelOneName);
    lab.playback.liveKeys = kKeyRight;
    steps(90);
    const std::string script = folder.file("floor.script").string();
    std::string error;
    ASSERT_TRUE(saveScript(lab.take.recording, script, error)) << error;
    const std::string command = std::string("SDL_VIDEODRIVER=dummy '") + REPLAY_BINARY +
                                "' --level '" + level + "' '" + script + "' > '" +
                                folder.file("replayed.csv").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(trace(lab.take.recording), support::readFile(folder.file("replayed.csv")));

    // The branch of level one shares no state with a take on another level.
    EXPECT_EQ(sharedFrames(lab.take.recording, lab.take.branches.list[0].take), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(lab.openLevel(folder.file("missing.tmj").string()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lab.take.recording.total(), 90) << "a level that cannot be read changes nothing";
}

// Two level files of the same name in two folders are two levels: a take on one shares no
// state with a take on the other, and a take on a copy of a level shares them all.
TEST_F(ScriptLab, TakesShareStatesByTheirLevelsNotTheirFilesNames) {
    namespace fs = std::filesystem;
    for (const char* at : {"a", "b", "c"}) {
        fs::create_directory(folder.file(at));
    }
    fs::copy_file(LEVELS_DIR "/tile-floor.tmj", folder.file("a/floor.tmj"));
    fs::copy_file(LEVELS_DIR "/ledge.tmj", folder.file("b/floor.tmj"));
    fs::copy_file(LEVELS_DIR "/tile-floor.tmj", folder.file("c/floor.tmj"));
    start(kGoldenScript);
    lab.playback.edit = Lab::Edit::kReadWrite;
    lab.playback.liveKeys = kKeyRight;
    for (const char* at : {"a", "b", "c"}) {
        ASSERT_TRUE(lab.openLevel(folder.file(std::string(at) + "/floor.tmj").string()))
            << lab.view.message;
        steps(60);
    }
    // The branches: the script's take, the take on a, the take on b.
    ASSERT_EQ(lab.take.branches.list.size(), 3u);
    const Recording& onA = lab.take.branches.list[1].take;
    const Recording& onB = lab.take.branches.list[2].take;
    ASSERT_EQ(onA.level, onB.level);
    EXPECT_EQ(sharedFrames(onA, onB), 0);
    EXPECT_EQ(sharedFrames(lab.take.recording, onB), 0);
    EXPECT_EQ(sharedFrames(lab.take.recording, onA), 60);
}

// A frame picked beyond the frames played is played towards, a tick's time at a time, and
// shown once reached.
TEST_F(ScriptLab, AFramePickedBeyondThoseDrawnIsPlayedTowards) {
    start(kGoldenScript);
    lab.seekTo(200);
    EXPECT_EQ(lab.playback.seekTarget, 200);
    EXPECT_EQ(lab.take.recording.position, 0);
    for (int i = 0; i < 10 && lab.playback.seekTarget >= 0; ++i) {
        lab.tick();
    }
    EXPECT_EQ(lab.playback.seekTarget, -1);
    EXPECT_EQ(lab.take.recording.position, 200);
    EXPECT_EQ(lab.take.recording.played(), 200);
    EXPECT_EQ(lab.take.recording.rerecords, 0);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
}

class LabLamps : public PausedLab {};

// Clicked while paused in read-write, a key lamp plays the frame shown again with that key
// changed: a re-record. Otherwise the lamps change nothing.
TEST_F(LabLamps, ALampSetsThePausedFramesKeysInReadWrite) {
    steps(70);
    lab.take.recording.seek(61);
    ASSERT_TRUE(lab.keysEditable());
    lab.setFrameKeys(kKeyRight | kKeyJump);
    EXPECT_EQ(lab.take.recording.total(), 61);
    EXPECT_EQ(lab.take.recording.position, 61);
    EXPECT_EQ(lab.take.recording.keysOf(61), kKeyRight | kKeyJump);
    EXPECT_EQ(lab.take.recording.rerecords, 1);
    EXPECT_EQ(lab.take.branches.list.size(), 1u);
    EXPECT_GT(lab.take.recording.current().velY, 0.0f) << "the jump was played";

    lab.perform(Action::kToggleEdit);
    EXPECT_FALSE(lab.keysEditable());
    lab.setFrameKeys(0u);
    EXPECT_EQ(lab.take.recording.keysOf(61), kKeyRight | kKeyJump);
    lab.perform(Action::kToggleEdit);
    lab.perform(Action::kPlay);
    EXPECT_FALSE(lab.keysEditable()) << "only while paused";
    lab.playback.mode = Lab::Mode::kPaused;
    lab.take.recording.seek(0);
    EXPECT_FALSE(lab.keysEditable()) << "frame 0 has no keys";
}

// A save is written beside the frames: saved into a pipe that nobody reads yet, the save
// waits for its reader while the lab goes on playing, the panel showing it saving; the reader
// then gets the take as it was when the save began.
TEST_F(LabLamps, ASaveIsWrittenBesideTheFrames) {
    support::TempFolder folder;
    const std::string pipe = folder.file("pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    lab.files.recordPath = pipe;
    steps(30);
    lab.perform(Action::kSave);
    lab.perform(Action::kPauseResume);
    for (int i = 0; i < 5; ++i) {
        lab.tick();
    }
    EXPECT_EQ(lab.take.recording.total(), 35) << "frames go on while the save waits";
    EXPECT_TRUE(lab.files.job.busy());
    EXPECT_EQ(lab.files.job.framesTotal(), 30);
    lab.perform(Action::kSave);
    EXPECT_EQ(lab.view.message, "a save is still being written to '" + pipe + "'");
    std::string read;
    std::thread reader([&] { read = support::readFile(pipe); });
    reader.join();
    ASSERT_TRUE(lab.finishSave()) << lab.view.message;
    EXPECT_EQ(lab.view.message, "saved 30 frames to '" + pipe + "'");
    EXPECT_NE(read.find("# 30 frames, 0 rerecords.\n30 -\n"), std::string::npos) << read;
}

}  // namespace
