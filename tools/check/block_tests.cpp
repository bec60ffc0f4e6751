// A frame against one block: inside it, passed through it, standing on it or flush under it,
// worked out exactly along the frame's motion.
#include "check/block_tests.h"

#include "constants.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace block_tests {

namespace {

// Products of two differences of 32-bit positions need more than 64 bits.
__extension__ typedef __int128 Wide;

// A time along the frame's motion, as a fraction with a positive denominator.
struct Time {
    std::int64_t num;
    std::int64_t den;
};

bool before(Time a, Time b) {
    return Wide{a.num} * b.den < Wide{b.num} * a.den;
}

// The open stretch of time in which the player's span [p + t d, p + t d + size) shares inside
// pixels with [low, high); empty when `from` is not before `to`.
struct Stretch {
    Time from;
    Time to;
};

Stretch overlapTimes(std::int64_t p, std::int64_t d, std::int64_t size, std::int64_t low,
                     std::int64_t high) {
    if (d == 0) {
        const bool always = p < high && p + size > low;
        return always ? Stretch{{0, 1}, {1, 1}} : Stretch{{1, 1}, {0, 1}};
    }
    if (d > 0) {
        return Stretch{{low - size - p, d}, {high - p, d}};
    }
    return Stretch{{p - high, -d}, {p + size - low, -d}};
}

std::int64_t farOf(int low, int size) {
    return std::int64_t{low} + size;
}

// The block lies wholly between the two rectangles on one axis.
bool between(std::int64_t a, std::int64_t b, int low, int size) {
    const std::int64_t high = farOf(low, size);
    return (a + kPlayerSize <= low && b >= high) || (b + kPlayerSize <= low && a >= high);
}

bool sharesColumns(const FrameFacts& f, const SDL_Rect& r) {
    return f.posX < farOf(r.x, r.w) && std::int64_t{f.posX} + kPlayerSize > r.x;
}

}  // namespace

bool insideAt(std::int64_t x, std::int64_t y, const SDL_Rect& r) {
    return x < farOf(r.x, r.w) && x + kPlayerSize > r.x && y < farOf(r.y, r.h) &&
           y + kPlayerSize > r.y;
}

bool tunnels(const FrameFacts& f, const SDL_Rect& r) {
    if (insideAt(f.prevX, f.prevY, r) || insideAt(f.posX, f.posY, r)) {
        return false;
    }
    if (!between(f.prevX, f.posX, r.x, r.w) && !between(f.prevY, f.posY, r.y, r.h)) {
        return false;
    }
    const std::int64_t dx = std::int64_t{f.posX} - f.prevX;
    const std::int64_t dy = std::int64_t{f.posY} - f.prevY;
    const Stretch across = overlapTimes(f.prevX, dx, kPlayerSize, r.x, farOf(r.x, r.w));
    const Stretch down = overlapTimes(f.prevY, dy, kPlayerSize, r.y, farOf(r.y, r.h));
    const Time from = std::max({across.from, down.from, Time{0, 1}}, before);
    const Time to = std::min({across.to, down.to, Time{1, 1}}, before);
    return before(from, to);
}

bool standsOn(const FrameFacts& f, const SDL_Rect& r) {
    return std::int64_t{f.posY} + kPlayerSize == r.y && sharesColumns(f, r);
}

bool under(const FrameFacts& f, const SDL_Rect& r) {
    return f.posY == farOf(r.y, r.h) && sharesColumns(f, r);
}

}  // namespace block_tests
