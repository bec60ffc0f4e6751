"""The replay tool's golden traces, recomputed from their scripts through the model of level
one's frame. Compared only: the golden files are never written from here."""

import glob
import os

from level import Level
from player import Keys

GOLDEN = os.path.join(os.path.dirname(__file__), "..", "replay", "golden")
HEADER = ("frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,powerTimer,"
          "cameraX")


def script_keys(path):
    """Each frame's held keys, from a script of 'count keys' lines ('-' for none)."""
    with open(path, encoding="utf-8-sig") as script:
        for line in script:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            count, letters = line.split()
            for _ in range(int(count)):
                yield "" if letters == "-" else letters


def trace(path):
    level = Level()
    lines = [HEADER]
    for frame, letters in enumerate(script_keys(path), start=1):
        level.frame(Keys.from_letters(letters))
        p = level.player
        shown = "".join(k for k in "LRJS" if k in letters) or "-"
        lines.append("%d,%s,%d,%d,%.9g,%.9g,%d,%d,%d,%d,%d,%d" % (
            frame, shown, p.posX, p.posY, p.velX, p.velY, p.onGround, p.hitCeiling, p.sprinting,
            p.sprintJump, p.powerTimer, level.camera.posX))
    return "\n".join(lines) + "\n"


def differences():
    """For each golden trace that the model does not reproduce, its name and first odd line."""
    found = []
    for script in sorted(glob.glob(os.path.join(GOLDEN, "*.script"))):
        golden = script[: -len(".script")] + ".csv"
        with open(golden, encoding="utf-8") as csv:
            expected = csv.read()
        produced = trace(script)
        if produced != expected:
            pairs = zip(produced.splitlines(), expected.splitlines())
            line = next((i for i, (a, b) in enumerate(pairs, 1) if a != b), None)
            found.append("%s (line %s)" % (os.path.basename(golden), line or "count"))
    return found
