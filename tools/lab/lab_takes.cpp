#include "lab/lab.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "common/message.h"
#include "common/script_file.h"
#include "lab/recording_file.h"

#include <optional>
#include <utility>
#include <vector>

// The take's file, its branches and its markers.

bool Lab::openRecording(const std::string& path) {
    if (path.empty()) {
        view.message = "type the name of a script to open";
        return false;
    }
    std::vector<KeyRun> runs;
    std::vector<std::string> marks;
    std::vector<CheckLine> checks;
    Failure failure;
    if (!readScriptFile(path, "script", runs, failure, &marks, &checks)) {
        fail(failure);
        view.message = failure.message;
        return false;
    }
    ScriptError bad{};
    if (!bindChecks(checks, objectBoxes(level()), bad)) {
        view.message = echoed(path) + ":" + std::to_string(bad.line) + ": " + bad.message;
        fail(kExitBadInput, view.message);
        return false;
    }
    bool cut = false;
    Recording opened = takeOfScript(runs, marks, take.recording.capacity, cut, checks);
    if (take.recording.total() > 0) {
        keepBranch("replaced by " + inQuotes(path));
    }
    take.replace(std::move(opened));
    takeReplaced();
    files.recordPath = path;
    files.filed(take.recording);
    playback.edit = Edit::kReadOnly;
    playback.mode = Mode::kPaused;
    view.message = "opened " + inQuotes(path) + ": " + std::to_string(take.recording.total()) +
                   " frames, read-only at frame 0" +
                   (cut ? " (its frames past the recording's bound are left out)" : "");
    return true;
}

bool Lab::openLevel(const std::string& path) {
    if (path.empty()) {
        view.message = "type the name of a level to open";
        return false;
    }
    Failure failure;
    std::optional<Level> opened = readLevelFile(path, failure);
    if (!opened) {
        fail(failure);
        view.message = failure.message;
        return false;
    }
    std::string kept;
    if (!editMode.leaveLevel(*this, path, kept)) {
        fail(kExitFailure, kept);
        view.message = kept;
        return false;
    }
    if (take.recording.total() > 0) {
        keepBranch("replaced by the level " + inQuotes(path));
    }
    // The frame player keeps the level it plays, which is replaced under it.
    frames.reset();
    givenLevel = std::move(opened);
    take.rename(::levelName(path));
    camera = Camera(level().width(), core.screenWidth);
    frames.emplace(core, level(), *player, camera);
    take.recording.clear(nextMotion());
    take.playOn(level());
    ghost = Ghost();
    view.overlays.ghost = false;
    takeReplaced();
    playback.edit = Edit::kReadWrite;
    playback.mode = Mode::kPaused;
    view.message = "opened the level " + inQuotes(path) + ": a new take on it, at frame 0" + kept;
    return true;
}

bool Lab::startSave(const std::string& path) {
    return files.startSave(path, take, view.message);
}

void Lab::saveAs(const std::string& path) {
    files.saveAs(path, take, view.message);
}

bool Lab::finishSave() {
    return files.finishSave(take.branches.list.size(), view.message);
}

void Lab::loadBranch(std::size_t index) {
    const int number = take.branches.list[index].number;
    const std::int64_t shown =
        take.branches.load(index, take.recording, "replaced by branch " + std::to_string(number));
    takeReplaced();
    playback.mode = Mode::kPaused;
    seekTo(shown);
    view.message = "branch " + std::to_string(number) +
                   " is the take; the take it replaced is branch " +
                   std::to_string(take.branches.list.back().number);
}

void Lab::deleteBranch(std::size_t index) {
    view.message = "branch " + std::to_string(take.branches.list[index].number) + " deleted";
    take.branches.remove(index);
}

void Lab::ghostBranch(std::size_t index) {
    ghost.showBranch(take.branches.list[index], take.recording);
    view.overlays.ghost = true;
}

void Lab::markShown() {
    std::string name = view.typed.markName;
    if (name.find_first_not_of(" \t") == std::string::npos) {
        name = "frame " + std::to_string(take.recording.position);
    }
    if (!checkMarkLabel(name, view.typed.markRefusal)) {
        return;
    }
    view.typed.markRefusal.clear();
    const std::size_t first = name.find_first_not_of(" \t");
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    take.recording.mark(take.recording.position, name);
    view.typed.markName.clear();
    view.message = "marked frame " + std::to_string(take.recording.position) + " " + inQuotes(name);
}
