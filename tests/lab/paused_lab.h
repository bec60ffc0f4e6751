#pragma once

#include "constants.h"
#include "lab/lab.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A lab on SDL's dummy driver, started live without a script and paused at once, for tests
// that step it frame by frame.
class PausedLab : public ::testing::Test {
  protected:
    Lab lab;

    void SetUp() override {
        lab.core.init();
        std::string error;
        ASSERT_TRUE(lab.start(std::nullopt, kSpriteSheet, error)) << error;
        lab.perform(Action::kPauseResume);
        ASSERT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    }

    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            lab.perform(Action::kStepForward);
        }
    }
};
