#pragma once

// Waiting on something outside the test: polls a condition at a fixed interval until a deadline.

#include <chrono>
#include <thread>

namespace support {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

constexpr Millis kPollInterval{20};  // milliseconds between two looks

// Polls `done` until it holds or `timeout` has passed; says whether it held.
template <typename Done>
bool pollUntil(Millis timeout, Done&& done) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace support
