"""The movement parameters' tables: level one played with changed parameters."""

from f32 import f32
from level import Level
from player import SIZE, Keys, MotionParams

NONE = Keys()
JUMP = Keys(jump=True)
SPRINT_RIGHT = Keys(right=True, sprint=True)

FALL_LIMIT = 200  # frames the spawn fall may take
# (situation, gravity in pixels per second squared)
FALLS = [
    ("the game's gravity", 800),
    ("twice the gravity", 1600),
    ("half the gravity", 400),
]
JUMP_STEPS = 120  # steps from the take-off, counted from 1, watched for the top
# (situation, jump speed in pixels per second, unpowered)
JUMPS = [
    ("the game's jump", 500),
    ("the powered jump's speed, unpowered", 700),
]
SPRINT_START_X = 820  # pixels, on the right ground with room to run
SPRINT_RUN_UP = 20  # steps to reach the top speed
SPRINT_STEPS = 10  # steps measured after it
# (situation, sprint multiplier as scripts write it)
SPRINTS = [
    ("the game's sprint", "1.5"),
    ("a double sprint", "2"),
    ("no sprint at all", "1"),
]


def landed(params):
    level = Level(params)
    while not level.player.onGround:
        level.frame(NONE)
    return level


def fall(gravity):
    """The first frame that moves the player down from the spawn, the landing frame, its posY."""
    level = Level(MotionParams(gravity=gravity))
    spawn_y = level.spawn[1]
    first_pixel = 0
    for frame in range(1, FALL_LIMIT + 1):
        level.frame(NONE)
        if first_pixel == 0 and level.player.posY != spawn_y:
            first_pixel = frame
        if level.player.onGround:
            return first_pixel, frame, level.player.posY
    raise AssertionError("no landing within %d frames" % FALL_LIMIT)


def jump(jump_speed):
    """Height above the take-off and the first step at the top, the power-up's timer after."""
    level = landed(MotionParams())
    level.player.params = MotionParams(jumpSpeed=jump_speed)
    ground = level.player.posY
    level.frame(JUMP)
    top, top_step = level.player.posY, 1
    for step in range(2, JUMP_STEPS + 1):
        level.frame(NONE)
        if level.player.posY < top:
            top, top_step = level.player.posY, step
    return ground - top, top_step, level.player.powerTimer


def sprint(multiplier):
    """velX after the run-up and posX's change in each measured step."""
    level = landed(MotionParams())
    level.stand_at(SPRINT_START_X)
    level.player.params = MotionParams(sprintMultiplier=f32(float(multiplier)))
    level.frames(SPRINT_RUN_UP, SPRINT_RIGHT)
    velocity = level.player.velX
    steps = []
    for _ in range(SPRINT_STEPS):
        before = level.player.posX
        level.frame(SPRINT_RIGHT)
        steps.append(level.player.posX - before)
    return velocity, steps


def param_cases():
    lines = ["const FallCase kFallCases[] = {"]
    for situation, gravity in FALLS:
        first_pixel, landing, posY = fall(gravity)
        lines.append('    {"%s", %d, %d, %d, %d},' % (situation, gravity, first_pixel, landing, posY))
    lines.append("};")
    lines.append("const JumpHeightCase kJumpHeightCases[] = {")
    for situation, jump_speed in JUMPS:
        height, top_step, timer = jump(jump_speed)
        lines.append('    {"%s", %d, %d, %d, %d},' % (situation, jump_speed, height, top_step, timer))
    lines.append("};")
    lines.append("const SprintCase kSprintCases[] = {")
    for situation, multiplier in SPRINTS:
        velocity, steps = sprint(multiplier)
        lines.append('    {"%s", "%s", %d, {%s}},' % (
            situation, multiplier, int(velocity), ", ".join(str(s) for s in steps)))
    lines.append("};")
    lines.append("constexpr int kSprintStartX = %d;  // pixels, where the sprint starts" % SPRINT_START_X)
    lines.append("constexpr int kSprintRunUp = %d;  // steps to the top speed" % SPRINT_RUN_UP)
    lines.append("constexpr int kJumpSteps = %d;  // steps watched for the jump's top" % JUMP_STEPS)
    return lines
