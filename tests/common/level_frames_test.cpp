#include "common/level_frames.h"

#include "headless_core.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using commontest::HeadlessCore;

bool pushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    return SDL_PushEvent(&quit) == 1;
}

}  // namespace

// A headless run looks at SDL's events every kDrainEveryFrames frames and when it asks after
// its last: a quit request queued before the first frame ends it at the first drain, not
// before, and one queued after a drain waits for drain().
TEST(LevelFrames, HeadlessFramesDrainTheEventsEvery1024Frames) {
    HeadlessCore headless;
    LevelFrames frames(headless.core, *headless.player);
    drainQuitRequests();
    ASSERT_TRUE(pushQuit());
    std::int64_t quitIn = 0;
    while (quitIn == 0 && frames.frame < 3 * kDrainEveryFrames) {
        if (frames.step()) {
            quitIn = frames.frame;
        }
    }
    EXPECT_EQ(quitIn, kDrainEveryFrames);

    ASSERT_TRUE(pushQuit());
    for (int i = 1; i < kDrainEveryFrames; ++i) {
        ASSERT_FALSE(frames.step()) << "frame " << frames.frame;
    }
    EXPECT_TRUE(frames.drain());
    EXPECT_FALSE(frames.drain());
}
