#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A script as the check plays and shrinks it: runs of frames with the same keys held, as the
// script's key bits (kKeyLeft, ...). The movement parameters are the check's, for every frame.
struct Hold {
    std::int64_t count;  // frames, at least 1
    unsigned keys;
};
using Holds = std::vector<Hold>;

std::int64_t framesOf(const Holds& holds);
// The first `frames` frames of the script.
Holds firstFrames(const Holds& holds, std::int64_t frames);
// Neighbouring runs with the same keys made one.
Holds joined(const Holds& holds);
// The script's lines, one run a line, in the replay tool's grammar.
std::string holdLines(const Holds& holds);

// The distinct inputs of a frame: left, right or neither; jump or not; sprint or not. Left and
// right together play as neither.
constexpr int kInputCount = 12;
extern const unsigned kInputs[kInputCount];

// A small, fast generator whose sequence is the same on every machine, so that a seed names
// the same runs everywhere.
class Rng {
  public:
    explicit Rng(std::uint64_t seed);
    std::uint64_t next();
    // A whole number from 0 to bound - 1; bound at least 1.
    std::uint64_t below(std::uint64_t bound);

  private:
    std::uint64_t state;
};

// The seed of run `index` of a check seeded with `seed`: each run is drawn on its own, so that
// runs can be played in any order, on any thread.
std::uint64_t runSeed(std::uint64_t seed, std::int64_t index);

// A random script of `frames` frames: holds of every length, from one frame to the whole run,
// of the inputs a player uses and of those rarely used.
Holds randomHolds(Rng& rng, std::int64_t frames);
