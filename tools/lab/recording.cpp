#include "recording.h"

#include <algorithm>
#include <cstring>

bool sameMotion(const MotionParams& a, const MotionParams& b) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& p = kMotionParams[i];
        bool same = true;
        switch (p.type) {
            case ParamType::kFloat:
                same = std::memcmp(&(a.*p.floatField), &(b.*p.floatField), sizeof(float)) == 0;
                break;
            case ParamType::kInt:
                same = a.*p.intField == b.*p.intField;
                break;
            case ParamType::kDouble:
                same = std::memcmp(&(a.*p.doubleField), &(b.*p.doubleField), sizeof(double)) == 0;
                break;
        }
        if (!same) {
            return false;
        }
    }
    return true;
}

Recording::Recording(std::int64_t capacity)
    : capacity(capacity),
      position(0),
      rerecords(0),
      states{spawnState()},
      motions{MotionParams{}},
      motionOf{0} {}

std::int64_t Recording::total() const {
    return static_cast<std::int64_t>(keys.size());
}

bool Recording::full() const {
    return position >= capacity;
}

bool Recording::add(unsigned held, const FrameState& after, const MotionParams& motion) {
    if (full()) {
        return false;
    }
    if (position < total()) {
        keys.resize(static_cast<std::size_t>(position));
        states.resize(static_cast<std::size_t>(position) + 1);
        motionOf.resize(static_cast<std::size_t>(position) + 1);
        ++rerecords;
    }
    std::uint32_t index = motionOf.back();
    if (!sameMotion(motions[index], motion)) {
        motions.push_back(motion);
        index = static_cast<std::uint32_t>(motions.size() - 1);
    }
    keys.push_back(static_cast<std::uint8_t>(held));
    states.push_back(after);
    motionOf.push_back(index);
    ++position;
    return true;
}

void Recording::seek(std::int64_t frame) {
    position = std::clamp<std::int64_t>(frame, 0, total());
}

void Recording::clear(const MotionParams& motion) {
    keys.clear();
    states.assign(1, spawnState());
    motions.assign(1, motion);
    motionOf.assign(1, 0);
    position = 0;
    rerecords = 0;
}

const FrameState& Recording::current() const {
    return states[static_cast<std::size_t>(position)];
}

const MotionParams& Recording::motionAt(std::int64_t frame) const {
    return motions[motionOf[static_cast<std::size_t>(frame)]];
}

unsigned Recording::keysOf(std::int64_t frame) const {
    return keys[static_cast<std::size_t>(frame - 1)];
}
