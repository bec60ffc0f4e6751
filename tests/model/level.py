"""A level's frame, written from the game's rules: the player's frame step, the camera, and
the blocks and the power-up resolved in their order.

Level one's layout is read from the tests' one copy of it, tests/support/level_layout.h; any
other level from its Tiled map (levels/*.tmj), read here on its own terms: object layers, and
tile layers in CSV with the merge property, invisible layers skipped.
"""

import json
import os
import re
from dataclasses import dataclass

from player import POWERUP, SIZE, SOLID_BLOCK, Player

LAYOUT_HEADER = os.path.join(os.path.dirname(__file__), "..", "support", "level_layout.h")
LEVELS = os.path.join(os.path.dirname(__file__), "..", "..", "levels")
SCREEN_WIDTH = 640  # pixels
POWERUP_SIZE = 20  # pixels
DEFAULT_SPAWN = (100, 100)  # pixels, a map without a spawn point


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


def read_tiled(name):
    """A map in levels/: its width, spawn point and objects (kind, rectangle) in their order."""
    with open(os.path.join(LEVELS, name), encoding="utf-8") as source:
        tiled = json.load(source)
    tile = tiled["tilewidth"]
    objects, spawn = [], DEFAULT_SPAWN

    def read_layers(layers):
        nonlocal spawn
        for layer in layers:
            if not layer.get("visible", True):
                continue
            if layer["type"] == "group":
                read_layers(layer["layers"])
            elif layer["type"] == "objectgroup":
                for thing in layer["objects"]:
                    kind = thing.get("class") or thing.get("type")
                    if not thing.get("visible", True):
                        continue
                    x, y = int(thing["x"]), int(thing["y"])
                    if kind == "block":
                        objects.append((SOLID_BLOCK, Rect(x, y, int(thing["width"]),
                                                          int(thing["height"]))))
                    elif kind == "powerup":
                        objects.append((POWERUP, Rect(x, y, POWERUP_SIZE, POWERUP_SIZE)))
                    elif kind == "spawn":
                        spawn = (x, y)
            elif layer["type"] == "tilelayer":
                merge = any(p["name"] == "merge" and p["value"] for p in layer.get("properties", []))
                columns, data = layer["width"], layer["data"]
                for row in range(layer["height"]):
                    line = data[row * columns:(row + 1) * columns]
                    column = 0
                    while column < columns:
                        if line[column] == 0:
                            column += 1
                            continue
                        run = 1
                        while merge and column + run < columns and line[column + run] != 0:
                            run += 1
                        objects.append((SOLID_BLOCK, Rect(column * tile, row * tile, run * tile,
                                                          tile)))
                        column += run

    read_layers(tiled["layers"])
    return tiled["width"] * tile, spawn, objects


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
    """Level one, or the map `tiled` in levels/, as Core's frame runs it, one frame at a time."""

    def __init__(self, params=None, tiled=None):
        if tiled is None:
            self.width, self.spawn, self.objects, self.rects = read_layout()
        else:
            self.width, self.spawn, self.objects = read_tiled(tiled)
            self.rects = {}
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
