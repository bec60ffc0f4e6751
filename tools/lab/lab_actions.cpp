#include "lab.h"

#include "exit_status.h"
#include "failure.h"
#include "frame_state.h"
#include "recording_file.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

// What the lab's keys and buttons do, saving included.

constexpr const char* kDefaultSaveName = "platform-lab-%d.script";  // in the working directory
constexpr int kMaxDefaultSaves = 10000;

void Lab::perform(Action action) {
    switch (action) {
        case Action::kPauseResume:
            if (mode == Mode::kPaused) {
                mode = Mode::kLive;
                dropScript();
                heldFor = 0;
            } else {
                mode = Mode::kPaused;
            }
            break;
        case Action::kPlay:
            mode = Mode::kPlay;
            heldFor = 0;
            break;
        case Action::kStepForward:
            mode = Mode::kPaused;
            dropScript();
            play(liveKeys);
            break;
        case Action::kStepBack:
            mode = Mode::kPaused;
            recording.seek(recording.position - 1);
            break;
        case Action::kSlower:
            speed = speed > 0 ? speed - 1 : 0;
            break;
        case Action::kFaster:
            speed = speed + 1 < kSpeedCount ? speed + 1 : speed;
            break;
        case Action::kFirst:
            mode = Mode::kPaused;
            recording.seek(1);
            break;
        case Action::kLast:
            mode = Mode::kPaused;
            recording.seek(recording.total());
            break;
        case Action::kRestart:
            // The parameters tried so far stay for the next take.
            if (recording.total() > 0) {
                ghost.keepTake(std::move(recording));
            }
            recording.clear(nextMotion());
            motionFrame = 0;
            viewFrame = -1;
            dropScript();
            restoreState(recording.current(), *player, camera);
            mode = Mode::kLive;
            message = "restarted";
            break;
        case Action::kSave: {
            std::string error;
            if (!save(error)) {
                fail(kExitFailure, error);
                message = error + "; the recording is kept";
            }
            break;
        }
        case Action::kToggleBox:
            overlays.box = !overlays.box;
            break;
        case Action::kTogglePath:
            overlays.path = !overlays.path;
            break;
        case Action::kToggleObjects:
            overlays.objects = !overlays.objects;
            break;
        case Action::kToggleGhost:
            overlays.ghost = !overlays.ghost;
            break;
    }
}

bool Lab::save(std::string& error) {
    std::string path = recordPath;
    if (path.empty()) {
        path = saveAnew("", error);
    } else if (!saveScript(recording, path, error)) {
        path.clear();
    }
    if (path.empty()) {
        return false;
    }
    message = "saved " + std::to_string(recording.total()) + " frames to '" + path + "'";
    return true;
}

std::string Lab::saveAnew(const std::string& folder, std::string& error) const {
    for (int n = 1; n <= kMaxDefaultSaves; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kDefaultSaveName, n);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (access(path.c_str(), F_OK) == 0) {
            continue;
        }
        return saveScript(recording, path, error) ? path : std::string();
    }
    error = "no free file name to save to";
    return {};
}
