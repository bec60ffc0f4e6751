#include "recording.h"

#include <algorithm>

Recording::Recording(std::int64_t capacity)
    : capacity(capacity), position(0), rerecords(0), states{spawnState()} {}

std::int64_t Recording::total() const {
    return static_cast<std::int64_t>(keys.size());
}

bool Recording::full() const {
    return position >= capacity;
}

bool Recording::add(unsigned held, const FrameState& after) {
    if (full()) {
        return false;
    }
    if (position < total()) {
        keys.resize(static_cast<std::size_t>(position));
        states.resize(static_cast<std::size_t>(position) + 1);
        ++rerecords;
    }
    keys.push_back(static_cast<std::uint8_t>(held));
    states.push_back(after);
    ++position;
    return true;
}

void Recording::seek(std::int64_t frame) {
    position = std::clamp<std::int64_t>(frame, 0, total());
}

void Recording::clear() {
    keys.clear();
    states.assign(1, spawnState());
    position = 0;
    rerecords = 0;
}

const FrameState& Recording::current() const {
    return states[static_cast<std::size_t>(position)];
}

unsigned Recording::keysOf(std::int64_t frame) const {
    return keys[static_cast<std::size_t>(frame - 1)];
}
