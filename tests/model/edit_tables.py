"""Runs on level one edited as the lab edits a level (an object placed, resized, added, removed
or moved in the order, the spawn point moved), played through the model of the level's frame:
the tables that the tests of the lab's level editing and whole-run re-play compare with."""

import os

from f32 import bool_literal, float_literal
from level import Level, Rect
from player import POWERUP, SOLID_BLOCK, Keys
from replay_golden import GOLDEN, script_keys

KIND_NAMES = {SOLID_BLOCK: "kSolidBlock", POWERUP: "kPowerupKind"}

# The golden power-up run, and a run whose jump into the first pillar survives only when the
# ground strip under it is resolved before the pillar.
POWER_UP = list(script_keys(os.path.join(GOLDEN, "power-up.script")))
PILLAR_JUMP = [letters for count, letters in
               [(60, ""), (5, "R"), (40, ""), (15, "R"), (5, "RJ"), (60, "R")]
               for _ in range(count)]

# Each case: its table's name, what it does, the run, and the edit as the lab's level history
# makes it: (what, index, to, kind, x, y, w, h) with what one of place, add, remove, reorder
# and spawn.
CASES = [
    ("kMovedBlock", "the floating block one unit right", POWER_UP,
     ("place", 0, 0, SOLID_BLOCK, 360, 280, 80, 80)),
    ("kResizedBlock", "the floating block's bottom right corner one unit out each way", POWER_UP,
     ("place", 0, 0, SOLID_BLOCK, 320, 280, 120, 120)),
    ("kAddedBlock", "a block added under the floating block, last in the order", POWER_UP,
     ("add", 6, 0, SOLID_BLOCK, 400, 380, 40, 60)),
    ("kAddedPowerup", "a power-up added between the pillars, last in the order", POWER_UP,
     ("add", 6, 0, POWERUP, 300, 380, 20, 20)),
    ("kRemovedBlock", "the floating block removed", POWER_UP,
     ("remove", 0, 0, SOLID_BLOCK, 0, 0, 0, 0)),
    ("kReordered", "the left ground strip moved before the left pillar", PILLAR_JUMP,
     ("reorder", 3, 1, SOLID_BLOCK, 0, 0, 0, 0)),
    ("kMovedSpawn", "the spawn point one unit right", POWER_UP,
     ("spawn", 0, 0, SOLID_BLOCK, 140, 100, 0, 0)),
]


def edited(edit):
    level = Level()
    what, index, to, kind, x, y, w, h = edit
    if what == "place":
        level.objects[index] = (kind, Rect(x, y, w, h))
    elif what == "add":
        level.objects.insert(index, (kind, Rect(x, y, w, h)))
    elif what == "remove":
        del level.objects[index]
    elif what == "reorder":
        level.objects.insert(to, level.objects.pop(index))
    elif what == "spawn":
        level.spawn = (x, y)
    return level


def rows_of(level, frames):
    rows = []
    for letters in frames:
        level.frame(Keys.from_letters(letters))
        p = level.player
        rows.append((p.posX, p.posY, float_literal(p.velX), float_literal(p.velY),
                     bool_literal(p.onGround), bool_literal(p.hitCeiling),
                     bool_literal(p.sprinting), bool_literal(p.sprintJump), p.powerTimer,
                     level.camera.posX))
    return rows


def script_text(frames):
    """The frames' keys as a script's run lines."""
    lines, count = [], 0
    for i, letters in enumerate(frames):
        count += 1
        if i + 1 == len(frames) or frames[i + 1] != letters:
            lines.append("%d %s\\n" % (count, letters or "-"))
            count = 0
    return "".join(lines)


def edit_runs():
    lines, cases = [], []
    for name, what, frames, edit in CASES:
        before = rows_of(Level(), frames)
        after = rows_of(edited(edit), frames)
        first = next(i for i, (a, b) in enumerate(zip(before, after), start=1) if a != b)
        lines.append("// %s: %s" % (name, what))
        lines.append("const EditFrame %sRows[] = {" % name)
        for frame, row in enumerate(after, start=1):
            lines.append("    {%d, %d, %d, %s, %s, %s, %s, %s, %s, %d, %d}," % ((frame,) + row))
        lines.append("};")
        kind, index, to, object_kind, x, y, w, h = edit
        cases.append('    {"%s",' % what)
        cases.append('     "%s",' % script_text(frames))
        cases.append("     {EditKind::k%s, %d, %d, %s, {%d, %d, %d, %d}}," % (
            kind.capitalize(), index, to, KIND_NAMES[object_kind], x, y, w, h))
        cases.append("     %d, %sRows, std::size(%sRows)}," % (first, name, name))
    lines.append("const EditCase kEditCases[] = {")
    lines += cases
    lines.append("};")
    return lines
