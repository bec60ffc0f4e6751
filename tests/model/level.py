"""Level one's frame, written from the game's rules: the player's frame step, the camera, and
the blocks and the power-up resolved in their order.

The layout is read from the tests' one copy of it, tests/support/level_layout.h.
"""

import os
import re
from dataclasses import dataclass

from player import POWERUP, SIZE, SOLID_BLOCK, Player

LAYOUT_HEADER = os.path.join(os.path.dirname(__file__), "..", "support", "level_layout.h")
SCREEN_WIDTH = 640  # pixels


@dataclass
class Rect:
    x: int
    y: int
    w: int
    h: int


def read_layout(path=LAYOUT_HEADER):
    """The level's width, spawn point and objects (kind, rectangle) in their order."""
    with open(path, encoding="utf-8") as header:
        text = header.read()
    numbers = dict(re.findall(r"constexpr int (k\w+) = (-?\d+);", text))
    rects = {
        name: Rect(*(int(v) for v in values.split(",")))
        for name, values in re.findall(r"constexpr SDL_Rect (k\w+)\{([-\d, ]+)\};", text)
    }
    block_names = re.search(r"kBlocks\[\] = \{([\w,\s]+)\};", text).group(1).replace(",", " ")
    objects = [(SOLID_BLOCK, rects[name]) for name in block_names.split()]
    objects.append((POWERUP, rects["kPowerup"]))
    spawn = (int(numbers["kSpawnX"]), int(numbers["kSpawnY"]))
    return int(numbers["kLevelWidth"]), spawn, objects, rects


class Camera:
    def __init__(self, level_width, screen_width):
        self.posX = 0
        self.levelWidth = level_width
        self.screenWidth = screen_width

    def update(self, x):
        half = int(self.screenWidth / 2)
        self.posX = 0 if x < half else x - half
        if x >= self.levelWidth - half:
            self.posX = self.levelWidth - self.screenWidth


class Level:
    """Level one as Core's frame runs it, one frame at a time."""

    def __init__(self, params=None):
        self.width, self.spawn, self.objects, self.rects = read_layout()
        self.player = Player() if params is None else Player(params=params)
        self.camera = Camera(self.width, SCREEN_WIDTH)
        self.powerup_shown = True

    def frame(self, keys):
        """One frame; says whether the sprite was drawn with the powered clip."""
        player = self.player
        powered_clip, _ = player.frame_step(self.spawn[0], self.spawn[1], keys)
        self.camera.update(player.rectX)
        for kind, rect in self.objects:
            result = player.check(rect, kind)
            if kind == POWERUP:
                self.powerup_shown = result == 0
        return powered_clip

    def frames(self, count, keys):
        for _ in range(count):
            self.frame(keys)

    def stand_at(self, x):
        """A player at rest on the left ground at `x`, as the tests place one."""
        player = self.player
        player.posX, player.posY = x, self.rects["kLeftGround"].y - SIZE
        player.velX = player.velY = 0.0
        player.onGround = True
