#pragma once

#include "lab/recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kThumbnailPoints = 64;  // points of a branch's path kept for its thumbnail

// A take that a re-record, a restart or a load replaced, kept for the session.
struct Branch {
    int number;           // 1, 2, ... in the order the session kept them; its file's N
    std::string origin;   // what replaced it, as the panel lists it
    Recording take;       // its keys, parameters, markers and rerecords; no states
    std::int64_t shown;   // the frame it showed
    std::int64_t played;  // the frames of it that had been played
    // Its path, the player's top-left corner every so many played frames, for a thumbnail.
    std::vector<FrameState> path;
};

// The session's branches, in the order they were kept.
class Branches {
  public:
    std::vector<Branch> list;
    int nextNumber = 1;

    // Keeps a copy of `take` as a new branch; its states stay with the take.
    const Branch& keep(const Recording& take, const std::string& origin);
    // Makes the branch at `index` the take, and keeps the take as a new branch in its place.
    // The branch's frames that it plays as the take did keep the take's states; the rest are
    // to be played again. Returns the frame the branch showed, which may lie beyond the
    // states kept.
    std::int64_t load(std::size_t index, Recording& take, const std::string& origin);
    void remove(std::size_t index);
    // The branch numbered `number`, or null.
    const Branch* find(int number) const;
};
