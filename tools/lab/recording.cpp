#include "lab/recording.h"

#include "common/motion_field.h"
#include "level.h"

#include <algorithm>
#include <cstring>
#include <iterator>

bool sameMotion(const MotionParams& a, const MotionParams& b) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        if (fieldBits(a, kMotionParams[i]) != fieldBits(b, kMotionParams[i])) {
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

std::int64_t Recording::played() const {
    return static_cast<std::int64_t>(states.size()) - 1;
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
        markers.erase(std::upper_bound(markers.begin(), markers.end(), position,
                                       [](std::int64_t frame, const Marker& marker) {
                                           return frame < marker.frame;
                                       }),
                      markers.end());
        checks.erase(std::upper_bound(checks.begin(), checks.end(), position,
                                      [](std::int64_t frame, const TakeCheck& check) {
                                          return frame < check.frame;
                                      }),
                     checks.end());
        ++rerecords;
    }
    append(held, motion);
    states.push_back(after);
    ++position;
    return true;
}

void Recording::addPlayed(const FrameState& after) {
    states.push_back(after);
}

bool Recording::append(unsigned held, const MotionParams& motion, std::int64_t count) {
    const std::int64_t room = std::max<std::int64_t>(capacity - total(), 0);
    const std::size_t frames = static_cast<std::size_t>(std::min(count, room));
    if (frames > 0) {
        std::uint32_t index = motionOf.back();
        // The same bytes are the same record: the usual case, a frame after a frame, decided
        // without comparing parameter by parameter.
        const bool copied = std::memcmp(&motions[index], &motion, sizeof motion) == 0;
        if (!copied && !sameMotion(motions[index], motion)) {
            motions.push_back(motion);
            index = static_cast<std::uint32_t>(motions.size() - 1);
        }
        if (frames == 1) {
            keys.push_back(static_cast<std::uint8_t>(held));
            motionOf.push_back(index);
        } else {
            keys.insert(keys.end(), frames, static_cast<std::uint8_t>(held));
            motionOf.insert(motionOf.end(), frames, index);
        }
    }
    return count <= room;
}

void Recording::forgetAfter(std::int64_t frame) {
    if (frame < played()) {
        states.resize(static_cast<std::size_t>(std::max<std::int64_t>(frame, 0)) + 1);
    }
    position = std::min(position, played());
}

void Recording::seek(std::int64_t frame) {
    position = std::clamp<std::int64_t>(frame, 0, played());
}

void Recording::clear(const MotionParams& motion) {
    keys.clear();
    states.assign(1, spawnState());
    motions.assign(1, motion);
    motionOf.assign(1, 0);
    markers.clear();
    checks.clear();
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

namespace {

bool before(const Marker& marker, std::int64_t frame) {
    return marker.frame < frame;
}

}  // namespace

void Recording::mark(std::int64_t frame, const std::string& name) {
    const auto at = std::lower_bound(markers.begin(), markers.end(), frame, before);
    if (at != markers.end() && at->frame == frame) {
        at->name = name;
    } else {
        markers.insert(at, Marker{frame, name});
    }
}

bool Recording::unmark(std::int64_t frame) {
    const auto at = std::lower_bound(markers.begin(), markers.end(), frame, before);
    if (at == markers.end() || at->frame != frame) {
        return false;
    }
    markers.erase(at);
    return true;
}

const Marker* Recording::markerAt(std::int64_t frame) const {
    const auto at = std::lower_bound(markers.begin(), markers.end(), frame, before);
    return at != markers.end() && at->frame == frame ? &*at : nullptr;
}

std::optional<std::int64_t> Recording::nextMarker(std::int64_t frame) const {
    const auto at = std::lower_bound(markers.begin(), markers.end(), frame + 1, before);
    return at != markers.end() ? std::optional<std::int64_t>(at->frame) : std::nullopt;
}

std::optional<std::int64_t> Recording::previousMarker(std::int64_t frame) const {
    const auto at = std::lower_bound(markers.begin(), markers.end(), frame, before);
    return at != markers.begin() ? std::optional<std::int64_t>(std::prev(at)->frame) : std::nullopt;
}

Recording withoutStates(const Recording& take) {
    Recording kept(take.capacity);
    kept.rerecords = take.rerecords;
    kept.keys = take.keys;
    kept.motions = take.motions;
    kept.motionOf = take.motionOf;
    kept.markers = take.markers;
    kept.checks = take.checks;
    kept.level = take.level;
    kept.levelPlayed = take.levelPlayed;
    return kept;
}

std::uint64_t takeDigest(const Recording& take) {
    constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;  // FNV-1a, 64 bits
    constexpr std::uint64_t kFnvPrime = 1099511628211ull;
    std::uint64_t digest = kFnvOffset;
    const auto mix = [&digest](const void* data, std::size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            digest = (digest ^ bytes[i]) * kFnvPrime;
        }
    };
    const auto mixNumber = [&mix](std::int64_t number) { mix(&number, sizeof number); };
    const auto mixText = [&](const std::string& text) {
        mixNumber(static_cast<std::int64_t>(text.size()));
        mix(text.data(), text.size());
    };
    mixText(take.level);
    mixNumber(take.rerecords);
    mixNumber(take.total());
    mix(take.keys.data(), static_cast<std::size_t>(take.total()));
    for (std::int64_t frame = 0; frame <= take.total(); ++frame) {
        const std::size_t at = static_cast<std::size_t>(frame);
        if (frame == 0 || take.motionOf[at] != take.motionOf[at - 1]) {
            mixNumber(frame);
            for (int i = 0; i < kMotionParamCount; ++i) {
                const std::string_view bits = fieldBits(take.motionAt(frame), kMotionParams[i]);
                mix(bits.data(), bits.size());
            }
        }
    }
    for (const Marker& marker : take.markers) {
        mixNumber(marker.frame);
        mixText(marker.name);
    }
    for (const TakeCheck& check : take.checks) {
        mixNumber(check.frame);
        mixText(check.goal.text);
    }
    return digest;
}

namespace {

bool sameLevel(const Level* a, const Level* b) {
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr || a->width() != b->width() || a->spawn().x != b->spawn().x ||
        a->spawn().y != b->spawn().y || a->objects().size() != b->objects().size()) {
        return false;
    }
    return std::equal(a->objects().begin(), a->objects().end(), b->objects().begin(),
                      [](const Level::Object& p, const Level::Object& q) {
                          return p.kind == q.kind && p.rect.x == q.rect.x && p.rect.y == q.rect.y &&
                                 p.rect.w == q.rect.w && p.rect.h == q.rect.h;
                      });
}

}  // namespace

std::int64_t sharedFrames(const Recording& a, const Recording& b) {
    if (!sameLevel(a.levelPlayed.get(), b.levelPlayed.get()) ||
        !sameMotion(a.motionAt(0), b.motionAt(0))) {
        return 0;
    }
    const std::int64_t most = std::min(a.total(), b.total());
    for (std::int64_t frame = 1; frame <= most; ++frame) {
        const std::size_t i = static_cast<std::size_t>(frame);
        if (a.keys[i - 1] != b.keys[i - 1]) {
            return frame - 1;
        }
        // Each take keeps a record once in a row, so the bits need comparing only where
        // either take changes its record.
        const bool changes =
            a.motionOf[i] != a.motionOf[i - 1] || b.motionOf[i] != b.motionOf[i - 1];
        if (changes && !sameMotion(a.motionAt(frame), b.motionAt(frame))) {
            return frame - 1;
        }
    }
    return most;
}
