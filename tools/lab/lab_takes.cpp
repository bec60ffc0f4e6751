#include "lab.h"

#include "exit_status.h"
#include "failure.h"
#include "file_identity.h"
#include "goal.h"
#include "level_file.h"
#include "message.h"
#include "recording_file.h"
#include "script_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

// The take's file, its branches and its markers.

constexpr const char* kDefaultSaveName = "platform-lab-%d.script";  // in the working directory
constexpr int kMaxDefaultSaves = 10000;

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
    Recording opened = takeOfScript(runs, marks, recording.capacity, cut, checks);
    if (recording.total() > 0) {
        keepBranch("replaced by " + inQuotes(path));
    }
    recording = std::move(opened);
    recording.level = levelName;
    recording.levelPlayed = takesLevel;
    takeReplaced();
    recordPath = path;
    filedTakes.push_back(takeDigest(recording));
    edit = Edit::kReadOnly;
    mode = Mode::kPaused;
    view.message = "opened " + inQuotes(path) + ": " + std::to_string(recording.total()) +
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
    if (recording.total() > 0) {
        keepBranch("replaced by the level " + inQuotes(path));
    }
    // The frame player keeps the level it plays, which is replaced under it.
    frames.reset();
    givenLevel = std::move(opened);
    levelName = ::levelName(path);
    camera = Camera(level().width(), core.screenWidth);
    frames.emplace(core, level(), *player, camera);
    recording.clear(nextMotion());
    takesLevel = std::make_shared<const Level>(level());
    recording.level = levelName;
    recording.levelPlayed = takesLevel;
    ghost = Ghost();
    view.overlays.ghost = false;
    takeReplaced();
    edit = Edit::kReadWrite;
    mode = Mode::kPaused;
    view.message = "opened the level " + inQuotes(path) + ": a new take on it, at frame 0" + kept;
    return true;
}

bool Lab::startSave(const std::string& path) {
    if (saving.busy()) {
        view.message = "a save is still being written to " + inQuotes(saving.path());
        return false;
    }
    const std::string target = path.empty() ? freeSaveName("") : path;
    if (target.empty()) {
        const std::string error = "no free file name to save to";
        fail(kExitFailure, error);
        view.message = error + "; the recording is kept";
        return false;
    }
    // A save never replaces the ghost's script or the trace.
    FileIdentity output{};
    if (identifyPath(target, output)) {
        for (const KeptFile& kept : keptFiles) {
            FileIdentity other{};
            if (identifyPath(kept.path, other) && other.exists && sameFile(output, other)) {
                view.message = inQuotes(target) + " is " + kept.what + "; save as another file";
                return false;
            }
        }
    }
    std::vector<SaveJob::File> files{{target, withoutStates(recording)}};
    savingDigest = takeDigest(files.front().take);
    if (saveBranches) {
        for (const Branch& branch : branches.list) {
            files.push_back({branchPath(target, branch.number), branch.take});
        }
    }
    saving.start(std::move(files));
    view.message = "saving " + std::to_string(recording.total()) + " frames to " + inQuotes(target);
    return true;
}

void Lab::saveAs(const std::string& path) {
    if (path.empty()) {
        view.message = "type a new file name to save as";
        return;
    }
    if (path != recordPath && access(path.c_str(), F_OK) == 0) {
        view.message = inQuotes(path) + " is there already; Save as writes only a new file";
        return;
    }
    if (startSave(path)) {
        recordPath = path;
    }
}

void Lab::collectSave() {
    bool written = false;
    std::string error;
    if (!saving.collect(written, error)) {
        return;
    }
    lastSaveWritten = written;
    if (!written) {
        fail(kExitFailure, error);
        view.message = error + "; the recording is kept";
        return;
    }
    filedTakes.push_back(savingDigest);
    const std::size_t besides = saveBranches ? branches.list.size() : 0;
    view.message =
        "saved " + std::to_string(saving.framesTotal()) + " frames to " + inQuotes(saving.path());
    if (besides > 0) {
        view.message += " with the branches beside it";
    }
}

bool Lab::finishSave() {
    saving.wait();
    collectSave();
    return lastSaveWritten;
}

std::string freeSaveName(const std::string& folder) {
    for (int n = 1; n <= kMaxDefaultSaves; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kDefaultSaveName, n);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (access(path.c_str(), F_OK) != 0) {
            return path;
        }
    }
    return {};
}

bool Lab::takeFiled() const {
    if (recording.total() == 0 && recording.markers.empty()) {
        return true;
    }
    const std::uint64_t digest = takeDigest(recording);
    return std::find(filedTakes.begin(), filedTakes.end(), digest) != filedTakes.end();
}

std::string Lab::saveAnew(const std::string& folder, std::string& error) const {
    const std::string path = freeSaveName(folder);
    if (path.empty()) {
        error = "no free file name to save to";
        return {};
    }
    return saveScript(recording, path, error) ? path : std::string();
}

void Lab::loadBranch(std::size_t index) {
    const int number = branches.list[index].number;
    const std::int64_t shown =
        branches.load(index, recording, "replaced by branch " + std::to_string(number));
    takeReplaced();
    mode = Mode::kPaused;
    seekTo(shown);
    view.message = "branch " + std::to_string(number) +
                   " is the take; the take it replaced is branch " +
                   std::to_string(branches.list.back().number);
}

void Lab::deleteBranch(std::size_t index) {
    view.message = "branch " + std::to_string(branches.list[index].number) + " deleted";
    branches.remove(index);
}

void Lab::ghostBranch(std::size_t index) {
    ghost.showBranch(branches.list[index], recording);
    view.overlays.ghost = true;
}

void Lab::markShown() {
    std::string name = view.typed.markName;
    if (name.find_first_not_of(" \t") == std::string::npos) {
        name = "frame " + std::to_string(recording.position);
    }
    if (!checkMarkLabel(name, view.typed.markRefusal)) {
        return;
    }
    view.typed.markRefusal.clear();
    const std::size_t first = name.find_first_not_of(" \t");
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    recording.mark(recording.position, name);
    view.typed.markName.clear();
    view.message = "marked frame " + std::to_string(recording.position) + " " + inQuotes(name);
}
