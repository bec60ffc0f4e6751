// A SIGTERM that arrives while a screen phase sleeps to its frame deadline ends that phase:
// the sleep is taken up again after the signal, and the next frame's event drain sees SDL's
// quit request.
#include "core.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

constexpr auto kBeforeSignal = std::chrono::milliseconds(100);  // a few frames into the phase
constexpr auto kWatchdog = std::chrono::seconds(10);  // then the test gives up on the phase
constexpr double kPhaseEndSlack = 2.0;  // seconds from the signal to the phase's end, at most

// Sends SIGTERM to the process from a thread that blocks it, so that the main thread, asleep
// in the pacer, takes it. Should the phase not end, a pushed quit event ends it and the
// watchdog says so.
class Terminator {
  public:
    std::atomic<bool> watchdogFired{false};
    std::atomic<std::chrono::steady_clock::rep> sentTicks{0};

    Terminator()
        : thread([this] {
              sigset_t blocked;
              sigemptyset(&blocked);
              sigaddset(&blocked, SIGTERM);
              pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
              std::this_thread::sleep_for(kBeforeSignal);
              const auto sent = std::chrono::steady_clock::now();
              sentTicks = sent.time_since_epoch().count();
              kill(getpid(), SIGTERM);
              const auto giveUp = sent + kWatchdog;
              while (!done && std::chrono::steady_clock::now() < giveUp) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              if (!done) {
                  watchdogFired = true;
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  SDL_PushEvent(&quit);
              }
          }) {}
    ~Terminator() { finish(); }
    // Seconds from the signal to now.
    double sinceSignal() const {
        const std::chrono::steady_clock::time_point sent{
            std::chrono::steady_clock::duration(sentTicks.load())};
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    }
    void finish() {
        done = true;
        if (thread.joinable()) {
            thread.join();
        }
    }

  private:
    std::atomic<bool> done{false};
    std::thread thread;
};

TEST(CoreSignals, SigtermDuringTheWaitEndsEachScreenPhase) {
    struct Case {
        const char* phase;
        void (Core::*run)();
    };
    const Case cases[] = {
        {"waiting screen", &Core::waitingScreen},
        {"level one", &Core::map1},
    };
    Core core;
    core.init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        double elapsed = 0.0;
        bool fired = false;
        {
            Terminator terminator;
            (core.*c.run)();
            elapsed = terminator.sinceSignal();
            terminator.finish();
            fired = terminator.watchdogFired;
        }
        EXPECT_FALSE(fired) << "the phase did not end on SIGTERM";
        EXPECT_LT(elapsed, kPhaseEndSlack);
    }
    core.close();
}

}  // namespace
