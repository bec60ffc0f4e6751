"""The property check's planted faults, worked out by the model: the frames at which a fault
first shows and the player's positions there, found by trying every input sequence (each
distinct state once) up to that frame, with the properties written out here on their own."""

import copy
from fractions import Fraction

from level import Level
from player import SIZE, SOLID_BLOCK, Keys, MotionParams

# Every distinct input of a frame: left, right or neither; jump or not; sprint or not.
INPUTS = [Keys(left=l, right=r, jump=j, sprint=s)
          for s in (False, True) for j in (False, True) for l, r in ((0, 0), (1, 0), (0, 1))]

TUNNEL_GRAVITY = 110000  # pixels per second squared: the spawn fall passes the left ground
SEARCH_LIMIT = 8  # frames searched for the first tunnel


def overlap_times(p, d, low, high):
    """The open stretch of t in which [p + t d, p + t d + SIZE) shares pixels with [low, high)."""
    if d == 0:
        return (Fraction(0), Fraction(1)) if p < high and p + SIZE > low else (1, 0)
    ends = sorted([Fraction(low - SIZE - p, d), Fraction(high - p, d)])
    return ends[0], ends[1]


def inside(x, y, r):
    return x < r.x + r.w and x + SIZE > r.x and y < r.y + r.h and y + SIZE > r.y


def wholly_between(a, b, low, high):
    return (a + SIZE <= low and b >= high) or (b + SIZE <= low and a >= high)


def tunnels(p, r):
    """The frame took the player from one side of the block to the other through it."""
    start, end = (p.prevX, p.prevY), (p.posX, p.posY)
    if inside(*start, r) or inside(*end, r):
        return False
    if not (wholly_between(start[0], end[0], r.x, r.x + r.w)
            or wholly_between(start[1], end[1], r.y, r.y + r.h)):
        return False
    across = overlap_times(start[0], end[0] - start[0], r.x, r.x + r.w)
    down = overlap_times(start[1], end[1] - start[1], r.y, r.y + r.h)
    return max(across[0], down[0], 0) < min(across[1], down[1], 1)


def state_of(level):
    p = level.player
    return (p.posX, p.posY, p.velX, p.velY, p.onGround, p.hitCeiling, p.sprintJump,
            p.powerTimer, p.spawnPending)


def first_break(params, broken, limit):
    """The fewest frames after which some input sequence breaks the property, and the player's
    last frame then, trying every input from each distinct state, breadth first."""
    frontier = [Level(params)]
    seen = {state_of(frontier[0])}
    for frame in range(1, limit + 1):
        reached = []
        for level in frontier:
            for keys in INPUTS:
                after = copy.deepcopy(level)
                after.frame(keys)
                if broken(after):
                    return frame, after.player
                state = state_of(after)
                if state not in seen:
                    seen.add(state)
                    reached.append(after)
        frontier = reached
    raise AssertionError("no input breaks the property within %d frames" % limit)


def blocks(level):
    return [rect for kind, rect in level.objects if kind == SOLID_BLOCK]


def check_cases():
    params = MotionParams(gravity=TUNNEL_GRAVITY)
    frame, player = first_break(
        params, lambda level: any(tunnels(level.player, r) for r in blocks(level)), SEARCH_LIMIT)
    return [
        "constexpr int kTunnelGravity = %d;  // pixels per second squared" % TUNNEL_GRAVITY,
        "constexpr int kTunnelFrame = %d;  // the first frame any script passes a block in"
        % frame,
        "constexpr SDL_Point kTunnelFrom{%d, %d};  // where that frame starts" % (
            player.prevX, player.prevY),
        "constexpr SDL_Point kTunnelTo{%d, %d};  // and where it ends" % (
            player.posX, player.posY),
    ]
