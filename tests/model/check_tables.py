"""The property check's planted faults, worked out by the model: a level and movement
parameters under which a property breaks, the fewest frames any script needs to break it and
the frame that does, found by trying every input from each distinct state, breadth first,
with the properties written out here on their own."""

import copy
import math
from fractions import Fraction

from f32 import f32, trunc
from level import Level, Rect, read_layout
from player import SIZE, SOLID_BLOCK, Keys, MotionParams

# Every distinct input of a frame: left, right or neither; jump or not; sprint or not.
INPUTS = [Keys(left=left, right=right, jump=jump, sprint=sprint)
          for sprint in (False, True) for jump in (False, True)
          for left, right in ((False, False), (True, False), (False, True))]

SEARCH_LIMIT = 20  # frames searched for a break
WIDE = 640  # pixels: a strip as wide as level one's left ground

# (what, property, the level's blocks in its order or None for level one, spawn, gravity)
PLANTED = [
    ("a gravity at which the spawn fall passes the left ground in one frame",
     "tunnel", None, None, 110000),
    ("a thin strip resolved before the floor under it: the floor's push-back and snap put the "
     "player on the floor, inside the strip",
     "inside", [(0, 420, WIDE, 10), (0, 440, WIDE, 40)], (100, 100), 30000),
    ("a ledge as wide as the player, resolved after the floor: its push-back lifts the player "
     "off the floor, which set onGround, and the spans that coincide keep it from snapping "
     "onto the ledge",
     "ground", [(0, 440, WIDE, 40), (100, 415, SIZE, 10)], (100, 100), 20000),
    ("the same upside down, falling up: a roof, then a ledge under it as wide as the player",
     "ceiling", [(0, 0, WIDE, 40), (100, 50, SIZE, 10)], (100, 300), -15000),
    ("a gravity that pulls up: velY passes the highest jump speed",
     "bounds", None, None, -10000),
]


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


def shares_columns(p, r):
    return p.posX < r.x + r.w and p.posX + SIZE > r.x


def stands_on(p, r):
    return p.posY + SIZE == r.y and shares_columns(p, r)


def under(p, r):
    return p.posY == r.y + r.h and shares_columns(p, r)


class Bounds:
    """What the parameters allow a frame, from the end of the frame before."""

    def __init__(self, params):
        p = params
        self.top = max(p.topSpeed, p.poweredTopSpeed) + 1
        self.jump = max(p.jumpSpeed, p.poweredJumpSpeed, 0)
        self.low_jump = min(p.jumpSpeed, p.poweredJumpSpeed, 0)
        self.gravity_step = p.gravity * p.timeStep
        self.time_step = p.timeStep
        self.bias = p.roundingBias
        multiplier = max(abs(p.sprintMultiplier), 1.0)
        self.widest = trunc(f32(self.top * abs(p.timeStep) * multiplier))

    def broken(self, p, history):
        """Whether the frame leaves them, and the history after it."""
        vel_x, vel_y, floor = history
        fallen = f32(min(floor, self.low_jump) - self.gravity_step)
        low = f32(min(vel_y, self.low_jump) - self.gravity_step)
        high = f32(max(vel_y, self.jump) - self.gravity_step)
        shifts = sorted([f32(low * self.time_step), f32(high * self.time_step)])
        most_up = max(trunc(shifts[1] + self.bias), 0)
        most_down = max(-trunc(shifts[0] + self.bias), 0)
        down = p.posY - p.prevY
        broken = (not abs(p.velX) < self.top or not p.velY <= self.jump
                  or not p.velY >= min(fallen, 0.0) or abs(p.posX - p.prevX) > self.widest
                  or -down > most_up or down > most_down)
        return broken, (p.velX, p.velY, fallen if p.velY < 0 else 0.0)


def planted_level(blocks, spawn, params):
    level = Level(params)
    if blocks is not None:
        level.objects = [(SOLID_BLOCK, Rect(*b)) for b in blocks]
        level.spawn = spawn
    return level


def solid(level):
    return [(n, r) for n, (kind, r) in enumerate(level.objects, 1) if kind == SOLID_BLOCK]


def first_break(level, prop, bounds):
    """The fewest frames after which some input sequence breaks the property, the block it
    breaks it at (or 0) and the player's last frame, trying every input from each distinct
    state, breadth first."""
    frontier = [(level, (0.0, 0.0, 0.0))]
    seen = set()
    for frame in range(1, SEARCH_LIMIT + 1):
        reached = []
        for before, history in frontier:
            for keys in INPUTS:
                after = copy.deepcopy(before)
                after.frame(keys)
                p = after.player
                blocks = solid(after)
                out_of_bounds, history_after = bounds.broken(p, history)
                found = {
                    "inside": [n for n, r in blocks if inside(p.posX, p.posY, r)],
                    "tunnel": [n for n, r in blocks if tunnels(p, r)],
                    "ground": [n for n, r in blocks if stands_on(p, r)],
                    "ceiling": [n for n, r in blocks if under(p, r)],
                }
                broken = {
                    "inside": bool(found["inside"]),
                    "tunnel": bool(found["tunnel"]),
                    "ground": p.onGround != bool(found["ground"]),
                    "ceiling": p.hitCeiling != bool(found["ceiling"]),
                    "bounds": out_of_bounds,
                }[prop]
                if broken:
                    return frame, (found.get(prop) or [0])[0], p
                state = (p.posX, p.posY, p.velX, p.velY, p.onGround, p.hitCeiling,
                         p.sprintJump, p.powerTimer, history_after)
                if state not in seen:
                    seen.add(state)
                    reached.append((after, history_after))
        frontier = reached
    raise AssertionError("no input breaks %s within %d frames" % (prop, SEARCH_LIMIT))


def rects(blocks):
    return ", ".join("{%d, %d, %d, %d}" % b for b in blocks)


def check_cases():
    lines = ["const PlantedCase kPlantedCases[] = {"]
    for what, prop, blocks, spawn, gravity in PLANTED:
        params = MotionParams(gravity=gravity)
        level = planted_level(blocks, spawn, params)
        frames, block, p = first_break(level, prop, Bounds(params))
        spawn_text = "{%d, %d}" % level.spawn
        lines.append('    {"%s",' % what)
        lines.append('     "%s", %s, {%s}, %s, %d, %d, %d, {%d, %d}, {%d, %d}},' % (
            prop, "true" if blocks is None else "false", rects(blocks or []), spawn_text,
            gravity, frames, block, p.prevX, p.prevY, p.posX, p.posY))
    lines.append("};")
    return lines
