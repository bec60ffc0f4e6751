"""Runs on the levels in levels/, frame by frame through the model of the level's frame: the
tables that the tests of levels read from Tiled maps compare with."""

from f32 import bool_literal, float_literal
from level import Level
from player import Keys

# Each run: its table's name, the map, and the script as (frames, keys) lines, the keys as a
# script writes them.
RUNS = [
    # Falling from the spawn while running left, the player meets the floor where two tiles
    # meet; merged, the same floor is one block.
    ("kSeamLanding", "tile-floor.tmj", [(50, "L")]),
    ("kSeamLandingMerged", "tile-floor-merged.tmj", [(50, "L")]),
    # Into the shaft as wide as the player, and along its floor into the wall.
    ("kShaftDrop", "narrow-shaft.tmj", [(60, "-"), (30, "R")]),
    # Onto the one-pixel ledge, off its end, and into the one-pixel post.
    ("kLedgeRun", "ledge.tmj", [(60, "-"), (100, "R"), (1, "RJ"), (60, "R")]),
]


def run_rows(tiled, script):
    level = Level(tiled=tiled)
    rows, frame = [], 0
    for count, letters in script:
        keys = Keys.from_letters(letters)
        for _ in range(count):
            level.frame(keys)
            frame += 1
            p = level.player
            rows.append("    {%d, %d, %d, %s, %s, %s, %d}," % (
                frame, p.posX, p.posY, float_literal(p.velX), float_literal(p.velY),
                bool_literal(p.onGround), level.camera.posX))
    return rows


def level_file_runs():
    lines = []
    for name, tiled, script in RUNS:
        lines.append("// %s: %s" % (tiled, ", ".join("%d %s" % line for line in script)))
        lines.append("const LevelFileFrame %s[] = {" % name)
        lines += run_rows(tiled, script)
        lines.append("};")
    return lines
