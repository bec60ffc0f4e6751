"""Level one's scenarios, frame by frame through the model of the level's frame."""

import dataclasses

from f32 import bool_literal, float_line, float_literal, int_array, int_line
from level import Level
from player import SOLID_BLOCK, Keys

NONE = Keys()
RIGHT = Keys(right=True)
LEFT = Keys(left=True)
JUMP = Keys(jump=True)
RIGHT_JUMP = Keys(right=True, jump=True)

SPAWN_FALL_FRAMES = [1, 7, 8, 40, 58, 59, 60, 200]
WALK_OFF_FRAMES = [23, 30, 55]  # the step off the strip, the fall's first pixel, below the window
CAMERA_FRAMES = [1, 16, 17, 49, 50, 51, 156, 157, 300]
POWERUP_SHOT_FRAMES = [8, 9, 10, 83, 368, 369, 370]


def landed():
    """Level one after the spawn fall has come to rest."""
    level = Level()
    while not level.player.onGround:
        level.frame(NONE)
    return level


def spawn_fall():
    level = Level()
    rows, landing = [], 0
    for frame in range(1, max(SPAWN_FALL_FRAMES) + 1):
        level.frame(NONE)
        player = level.player
        if player.onGround and landing == 0:
            landing = frame
        if frame in SPAWN_FALL_FRAMES:
            rows.append("    {%d, %d, %s, %s}," % (frame, player.posY, float_literal(player.velY),
                                                   bool_literal(player.onGround)))
    return [int_line("kLandingFrame", landing, "the spawn fall's first frame on the ground"),
            "const FallStep kSpawnFall[] = {"] + rows + ["};"]


def walk_to_pillar():
    level = landed()
    xs = []
    for _ in range(16):
        level.frame(RIGHT)
        xs.append(level.player.posX)
    level.frame(RIGHT)
    first = level.player.velX
    level.frame(RIGHT)
    second = level.player.velX
    return [int_array("kWalkToPillarX", xs, "posX in each frame of the walk from the spawn"),
            float_line("kPressingPillar1", first, "velX a frame later, trimmed to its fraction"),
            float_line("kPressingPillar2", second, "and a frame after that")]


def standing_jump():
    level = landed()
    rest = level.player.posY
    ys, highest, first_at_top, landing = [], rest, 0, 0
    frame = 0
    while landing == 0:
        frame += 1
        level.frame(JUMP if frame == 1 else NONE)
        ys.append(level.player.posY)
        if ys[-1] < highest:
            highest, first_at_top = ys[-1], frame
        if level.player.onGround:
            landing = frame
    return [int_array("kStandingJumpY", ys[:8], "posY in the jump's first frames"),
            int_line("kStandingJumpTopY", highest, "posY at the top"),
            int_line("kStandingJumpTopFrame", first_at_top, "first frame at the top"),
            int_line("kStandingJumpFramesAtTop", ys.count(highest), "frames at the top"),
            int_line("kStandingJumpLanding", landing, "frame back on the ground")]


def pickup():
    level = landed()
    level.stand_at(510)
    frame = 0
    while level.player.powerTimer == 0:
        frame += 1
        before = level.player.posY
        level.frame(JUMP if frame == 1 else NONE)
    return [int_line("kPickupFrame", frame, "jump frame that takes the power-up from x 510"),
            int_line("kPickupYBefore", before, "posY before that frame"),
            int_line("kPickupY", level.player.posY, "posY after it")]


def powerup_shots():
    level = landed()
    level.stand_at(510)
    rows = []
    for frame in range(1, max(POWERUP_SHOT_FRAMES) + 1):
        sprite_y = level.player.posY
        powered_clip = level.frame(JUMP if frame == 1 else NONE)
        if frame in POWERUP_SHOT_FRAMES:
            sprite = "kSheetPowered" if powered_clip else "kSheetNormal"
            rows.append("    {%d, %d, %s, %s}," % (frame, sprite_y, sprite,
                                                   bool_literal(level.powerup_shown)))
    return ["const Shot kPowerupShots[] = {"] + rows + ["};"]


def powered_jump():
    level = landed()
    level.stand_at(40)
    level.player.powerTimer = 360
    for frame in range(1, 97):
        level.frame(RIGHT_JUMP if frame == 1 else (RIGHT if frame <= 70 else NONE))
    above = (level.player.posX, level.player.posY)
    level.frame(NONE)
    player = level.player
    return [int_line("kPoweredJumpX", above[0], "posX over the floating block, frame 96"),
            int_line("kPoweredJumpY", above[1], "posY then"),
            int_line("kPoweredJumpRestY", player.posY, "posY on the block a frame later"),
            int_line("kPoweredJumpTimer", player.powerTimer, "the power-up's frames left then")]


def walk_off():
    level = landed()
    level.stand_at(600)
    rows, last_on_ground = [], 0
    for frame in range(1, 101):
        level.frame(RIGHT)
        player = level.player
        if player.onGround:
            last_on_ground = frame
        if frame in WALK_OFF_FRAMES:
            rows.append("    {%d, %d, %d}," % (frame, player.posX, player.posY))
    player = level.player
    return [int_line("kWalkOffLastOnGround", last_on_ground,
                     "last frame on the strip, from x 600"),
            "const Place kWalkOff[] = {"] + rows + ["};",
            int_line("kWalkOffEndX", player.posX, "posX after 100 frames"),
            int_line("kWalkOffEndY", player.posY, "posY then"),
            float_line("kWalkOffEndVelY", player.velY, "velY then"),
            int_line("kWalkOffEndCamera", level.camera.posX, "the camera then")]


def walk_left():
    level = landed()
    for _ in range(200):
        level.frame(LEFT)
    return [int_line("kWalkLeftEndX", level.player.posX, "posX after 200 frames of left"),
            int_line("kWalkLeftEndY", level.player.posY, "posY then, fallen off the left end")]


def camera_follows():
    level = Level()
    level.frame(NONE)
    level.stand_at(1000)
    rows = []
    for frame in range(1, max(CAMERA_FRAMES) + 1):
        level.frame(RIGHT)
        if frame in CAMERA_FRAMES:
            rows.append("    {%d, %d, %d}," % (frame, level.player.rectX, level.camera.posX))
    return ["const CameraStep kCameraSteps[] = {"] + rows + ["};",
            int_line("kRunRightEndY", level.player.posY, "posY then, fallen off the right end")]


def pillar_before_ground():
    """Running into the first pillar and jumping in the same frame, in the level's order and,
    on a copy of the player, with the ground resolved before the pillar."""
    level = landed()
    level.stand_at(62)
    level.frames(28, RIGHT)
    run = level.player.posX
    copy = dataclasses.replace(level.player)
    copy.frame_step(level.spawn[0], level.spawn[1], RIGHT_JUMP)
    moved = (copy.posX, copy.posY)
    copy.check(level.rects["kLeftGround"], SOLID_BLOCK)
    copy.check(level.rects["kLeftPillar"], SOLID_BLOCK)
    level.frame(RIGHT_JUMP)
    stopped = (level.player.posX, level.player.posY)
    level.frame(RIGHT_JUMP)
    player = level.player
    return [int_line("kPillarRunX", run, "posX after 28 frames of right from x 62"),
            int_line("kJumpMoveX", moved[0], "posX after the next frame's motion, right and jump"),
            int_line("kJumpMoveY", moved[1], "posY then"),
            int_line("kGroundFirstX", copy.posX, "posX with the ground resolved first"),
            int_line("kGroundFirstY", copy.posY, "posY then"),
            float_line("kGroundFirstVelY", copy.velY, "velY then: the take-off survives"),
            int_line("kPillarFirstX", stopped[0], "posX in the level's order"),
            int_line("kPillarFirstY", stopped[1], "posY then"),
            int_line("kFlushJumpX", player.posX, "posX after one more frame of right and jump"),
            int_line("kFlushJumpY", player.posY, "posY then"),
            float_line("kFlushJumpVelY", player.velY, "velY then")]


def level_scenarios():
    lines = []
    for part in (spawn_fall, walk_to_pillar, standing_jump, pickup, powerup_shots, powered_jump,
                 walk_off, walk_left, camera_follows, pillar_before_ground):
        lines += part()
    return lines
