#include "lab/lab.h"

#include "common/frame_state.h"

#include <string>
#include <vector>

// The take from a frame on, as a search answered it.

void Lab::takeFrom(std::int64_t frame, const std::vector<unsigned>& keys,
                   const MotionParams& played, const std::string& origin) {
    keepBranch(origin);
    take.recording.seek(frame);
    for (const unsigned held : keys) {
        const FrameState after = frames->play(take.recording.current(), held, played);
        if (!take.recording.add(held, after, played)) {
            view.message =
                "the recording is full (" + std::to_string(take.recording.capacity) + " frames)";
            break;
        }
    }
    takeReplaced();
    playback.mode = Mode::kPaused;
}
