#pragma once

// The geometry of the position bound's invariant, shared by its check (position_bound.cpp):
// the faces a player's rectangle touches, the velocities a frame's displacement allows and
// the next frame's displacements from them. Why each holds is written above the check.

#include "common/exact_state.h"
#include "motion.h"

class Level;

#include <SDL.h>

#include <vector>

namespace position_invariant {

constexpr double kSlack = 1e-6;  // each product's rounding, widened

int floorUp(double value);

bool acrossOverlaps(int x, int width, const SDL_Rect& box);
bool downOverlaps(int y, int height, const SDL_Rect& box);
// The push-back's test down: a span covering the block's and sharing an edge is no overlap.
bool downOverlapsStrict(int y, int height, const SDL_Rect& box);

struct Faces {
    bool top = false;       // on a top face, sharing a pixel across
    bool bottom = false;    // under a bottom face
    bool left = false;      // against a left face, sharing a pixel down
    bool right = false;     // against a right face
    bool embedded = false;  // its span down a block's, sharing a pixel across
    bool inside = false;    // overlapping a block, by the push-back's test
};

Faces facesAt(const std::vector<SDL_Rect>& blocks, int x, int y, int width, int height);

// Whether P rules the displacement out from a position with these faces: the pixel into a
// face it touches, or up or down where it is embedded.
bool intoFace(const Faces& faces, int dx, int dy);

// What a state's velocities are known to lie in, from the displacement its frame took.
struct Velocities {
    double xLow, xHigh, yLow, yHigh;
    bool onGround, hitCeiling;
};

// The velocities that give a displacement dx across (with either multiplier) and dy down.
Velocities giving(const MotionParams& m, int dx, int dy);

struct Steps {
    int left, right, up, down;  // the next frame's dx in [left, right], dy in [up, down]
};

// The next frame's displacements from those velocities: velX changes by at most the
// acceleration, velY by gravity x step, or is set to a jump speed first where the state is on
// the ground under no ceiling; each displacement grows with its velocity.
Steps nextSteps(const MotionParams& m, const Velocities& v);

// Whether a state with these faces and next displacements lies outside P.
bool outsideP(const Faces& faces, const Steps& steps);

// The displacements the motion step gives, in pixels (y down).
struct Ranges {
    int across;      // |dx| at most
    int slowAcross;  // |dx| at most from a slow state
    int up;          // -dy at most
    int down;        // dy at most, within the frames
};

struct Seen {
    int across = 0;
    int slowAcross = 0;
    int up = 0;
    int down = 0;
    int shift = 0;  // the collisions' own move, either way
    int shiftDown = 0;
};

// velX: at most max(|start|, the larger top speed + 1) in size (the step accelerates only
// below the top speed and clamps above it after; the collisions trim towards 0). velY: at
// most max(start, the jump speeds, 0) before gravity's step, and at least the lowest of
// those less gravity x step per frame. The displacements are those times the step (and the
// sprint multiplier across), truncated; up and down with the rounding bias.
bool motionRanges(const MotionParams& m, const ExactState& start, int frames, Ranges& ranges);

std::vector<SDL_Rect> blocksOf(const Level& level);

// The start positions from which a frame may meet block i: its rectangle widened by the player
// and the motion's reach, less those of the blocks before it.
SDL_Rect reach(const SDL_Rect& box, int width, int height, const Ranges& r);

bool contains(const SDL_Rect& area, int x, int y);

}  // namespace position_invariant
