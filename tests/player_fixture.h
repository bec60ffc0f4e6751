#pragma once

#include "keyboard.h"
#include "player.h"
#include "player_state.h"
#include "render_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace playertest {

// A player built against a live renderer. Members are built in order, so the renderer exists
// before the player loads its sprite sheet, and it is destroyed after the player.
class PlayerTest : public ::testing::Test {
  protected:
    render::TestWindow video;
    Player player{&video.renderer};
};

// A keyboard state array with the keys named by letters held: L left, R right, S left shift,
// J space (jump).
using Keys = support::KeyboardState;

// For EXPECT_PRED_FORMAT2: the two floats are the same bit for bit (so 0 and -0 differ), and a
// mismatch is shown as hex floats.
inline ::testing::AssertionResult sameFloat(const char* actualText, const char* expectedText,
                                            float actual, float expected) {
    if (floatBits(actual) == floatBits(expected)) {
        return ::testing::AssertionSuccess();
    }
    char shown[128];
    std::snprintf(shown, sizeof shown, "%a (%.9g), expected %a (%.9g)", static_cast<double>(actual),
                  static_cast<double>(actual), static_cast<double>(expected),
                  static_cast<double>(expected));
    return ::testing::AssertionFailure() << actualText << " vs " << expectedText << ": " << shown;
}

}  // namespace playertest
