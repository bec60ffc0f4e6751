"""The motion tests' tables: free motion step by step, whole jumps, and named velocities."""

import math

from f32 import INT_MAX, bool_literal, f32, float_line, float_literal, int_line, trunc
from player import GRAVITY, POWERUP_FRAMES, TIME_STEP, Keys, Player

START = 1000  # pixels, any position clear of the int range's ends

# Free motion: (situation, (velX, velY, powerTimer, sprintJump, hitCeiling), steps), each step
# being (keys, onGround) or (keys, onGround, count) for a run of equal steps.
MOTION_CASES = [
    ("right held on the ground", (0.0, 0.0, 0, False, False), [("R", True, 20)]),
    ("right and left shift held on the ground", (0.0, 0.0, 0, False, False), [("RS", True, 20)]),
    ("right held, powered", (0.0, 0.0, 360, False, False), [("R", True, 20)]),
    ("right and left shift held, powered", (0.0, 0.0, 360, False, False), [("RS", True, 20)]),
    ("keys released at 200", (200.0, 0.0, 0, False, False), [("", True, 17)]),
    ("both arrows held at 200", (200.0, 0.0, 0, False, False), [("LR", True, 17)]),
    ("left held at 200", (200.0, 0.0, 0, False, False), [("L", True, 33)]),
    ("left held, mirror of the run", (0.0, 0.0, 0, False, False), [("L", True, 17)]),
    (
        "right held at 250 when the power-up has just run out",
        (250.0, 0.0, 0, False, False),
        [("R", True, 4)],
    ),
    ("13 with no arrow", (13.0, 0.0, 0, False, False), [("", True, 2)]),
    ("-13 with no arrow", (-13.0, 0.0, 0, False, False), [("", True, 2)]),
    ("0.5 with no arrow", (0.5, 0.0, 0, False, False), [("", True, 1)]),
    ("-0.5 with no arrow", (-0.5, 0.0, 0, False, False), [("", True, 1)]),
    ("take-off", (0.0, 0.0, 0, False, False), [("J", True, 1)]),
    ("take-off, powered", (0.0, 0.0, 360, False, False), [("J", True, 1)]),
    ("space held on every step on the ground", (0.0, 0.0, 0, False, False), [("J", True, 3)]),
    ("ground and ceiling both set, space held", (0.0, 0.0, 0, False, True), [("J", True, 1)]),
    ("falling from rest", (0.0, 0.0, 0, False, False), [("", False, 8)]),
    ("standing", (0.0, 0.0, 0, False, False), [("", True, 1)]),
    (
        "sprint jump, shift released in the air",
        (200.0, 0.0, 0, False, False),
        [("RSJ", True), ("R", False, 4), ("R", True, 2)],
    ),
    (
        "plain jump, shift pressed in the air",
        (200.0, 0.0, 0, False, False),
        [("RJ", True), ("RS", False, 3), ("RS", True)],
    ),
    # 200.7 truncates to 200, which is not above the top speed: no clamp.
    (
        "right held, crossing the top speed by less than one",
        (float.fromhex("0x1.77ccccp+7"), 0.0, 0, False, False),
        [("R", True, 2)],
    ),
    (
        "left held, crossing the top speed by less than one",
        (-float.fromhex("0x1.77ccccp+7"), 0.0, 0, False, False),
        [("L", True, 2)],
    ),
    # velX x 0.016f x 1.5 is 4.99999975 in double, rounded once to the float below 5; rounding
    # after each product would give 3.33333325 x 1.5 = 5.0.
    (
        "sprinting above the top speed, just short of 5 pixels",
        (float.fromhex("0x1.a0aaa8p+7"), 0.0, 0, False, False),
        [("RS", True)],
    ),
    ("shift alone in a fall", (200.0, 0.0, 0, False, False), [("RS", False, 2)]),
]

JUMPS = [("plain jump", 0), ("powered jump", 360)]
GRAVITY_STEPS = 60  # steps of free fall from rest in the gravity test
COUNTDOWN_TIMER = 3  # frames of power-up left when the countdown run starts
COUNTDOWN_FRAMES = 4


def expand(steps):
    for step in steps:
        keys, on_ground = step[0], step[1]
        for _ in range(step[2] if len(step) > 2 else 1):
            yield keys, on_ground


def motion_cases():
    lines = ["const MotionCase kMotionCases[] = {"]
    for situation, start, steps in MOTION_CASES:
        velX, velY, timer, sprint_jump, hit_ceiling = start
        player = Player(posX=START, posY=START, velX=velX, velY=velY, powerTimer=timer,
                        sprintJump=sprint_jump, hitCeiling=hit_ceiling)
        lines.append('    {"%s",' % situation)
        lines.append("     {%s, %s, %d, %s, %s}," % (float_literal(velX), float_literal(velY), timer,
                                                    bool_literal(sprint_jump),
                                                    bool_literal(hit_ceiling)))
        lines.append("     {")
        for keys, on_ground in expand(steps):
            x, y = player.posX, player.posY
            player.onGround = on_ground
            player.move(Keys.from_letters(keys))
            lines.append('         {"%s", %s, %s, %s, %d, %d, %s},' % (
                keys, bool_literal(on_ground), float_literal(player.velX),
                float_literal(player.velY), player.posX - x, player.posY - y,
                bool_literal(player.sprinting)))
        lines.append("     }},")
    lines.append("};")
    return lines


def jump(timer):
    """Rises per step from take-off to the first step down, the top and the steps at it."""
    player = Player(posX=START, posY=START, powerTimer=timer, onGround=True)
    rises, height, top, top_step, last_top_step = [], 0, 0, 0, 0
    while not rises or rises[-1] >= 0:
        y = player.posY
        player.move(Keys(jump=not rises))
        player.onGround = False
        rises.append(y - player.posY)
        height += rises[-1]
        if height > top:
            top, top_step = height, len(rises)
        if height == top:
            last_top_step = len(rises)
    return rises, top, top_step, last_top_step, player.velY


def jumps():
    lines = ["const JumpCase kJumps[] = {"]
    for situation, timer in JUMPS:
        rises, top, top_step, last_top_step, velY = jump(timer)
        lines.append('    {"%s", %d, {%s}, %d, %d, %d, %s},' % (
            situation, timer, ", ".join(str(r) for r in rises), top, top_step, last_top_step,
            float_literal(velY)))
    lines.append("};")
    return lines


def free_fall(steps):
    player = Player(posX=START, posY=START)
    for _ in range(steps):
        player.move(Keys())
    return player


def run_velocity(steps, powered=False):
    player = Player(onGround=True, powerTimer=POWERUP_FRAMES if powered else 0)
    for _ in range(steps):
        player.move(Keys(right=True))
    return player.velX


def rise_velocity(steps):
    """velY after `steps` steps of a plain jump, take-off included."""
    player = Player(onGround=True)
    player.move(Keys(jump=True))
    player.onGround = False
    for _ in range(steps - 1):
        player.move(Keys())
    return player.velY


def fraction(value):
    return f32(value - trunc(value))


def countdown_run(timer, frames):
    """velX after each frame step with right held from rest, the power-up timer at `timer`."""
    player = Player(spawnPending=False, powerTimer=timer)
    result = []
    for _ in range(frames):
        player.frame_step(0, 0, Keys(right=True))
        result.append(player.velX)
    return result


def named_values():
    run11, rise6, rise7 = run_velocity(11), rise_velocity(6), rise_velocity(7)
    fall = free_fall(GRAVITY_STEPS)
    past_top, velocity_past_top = fall_past_int_range()
    stopped, velocity_stopped = fall_until_velocity_stops()
    floats = [
        ("kRunStep", run_velocity(1), "pixels per second, one step of running"),
        ("kPoweredRunStep", run_velocity(1, powered=True), "and with the power-up's limits"),
        ("kRun11", run11, "pixels per second, the run after 11 steps"),
        ("kRun11Fraction", fraction(run11), "what the side contact's trim leaves of it"),
        ("kRise6", rise6, "pixels per second, six steps into a jump"),
        ("kRise7", rise7, "pixels per second, seven steps into a jump"),
        ("kRise7Fraction", fraction(rise7), "what the ceiling contact's trim leaves of it"),
        ("kTakeOff", rise_velocity(1), "pixels per second, velY after the take-off step"),
        ("kGravityStep", free_fall(1).velY, "pixels per second, one step of gravity from rest"),
        ("kFallStep8", free_fall(8).velY, "pixels per second, the fall's first pixel down"),
        ("kGravity60", fall.velY, "pixels per second, after 60 steps of falling"),
        ("kVelYPastTop", velocity_past_top, "pixels per second, velY as posY passes INT_MAX"),
        ("kVelYStopped", velocity_stopped, "pixels per second, where gravity no longer changes it"),
    ]
    ints = [
        ("kGravity60Fallen", fall.posY - START, "pixels, over those 60 steps"),
        ("kReachesTop", past_top, "steps of free fall from y 0 that pass INT_MAX"),
        ("kVelocityStops", stopped, "steps of free fall after which velY stays put"),
    ]
    countdown = countdown_run(COUNTDOWN_TIMER, COUNTDOWN_FRAMES)
    return ([float_line(name, value, why) for name, value, why in floats] +
            [int_line(name, value, why) for name, value, why in ints] +
            ["// velX in each frame step with right held from rest, the power-up timer at %d."
             % COUNTDOWN_TIMER,
             "constexpr float kCountdownRun[] = {%s};"
             % ", ".join(float_literal(v) for v in countdown)])


def fall_past_int_range():
    """Steps of free fall from rest at y 0 until posY first passes the int range, and velY then."""
    player = Player(int_range=False)
    steps = 0
    while player.posY <= INT_MAX:
        player.move(Keys())
        steps += 1
    return steps, player.velY


def fall_until_velocity_stops():
    """Steps of free fall from rest after which velY no longer changes, and velY then.

    Within one binade of float32 every step subtracts the same whole number of the binade's
    spacing, so the long stretches between binade ends are counted rather than stepped.
    """
    gravity = GRAVITY * TIME_STEP
    speed, steps = 0.0, 0  # speed is -velY, growing
    while True:
        if speed >= 1.0:
            spacing = 2.0 ** (math.floor(math.log2(speed)) - 23)
            change = round(gravity / spacing) * spacing
            if change == 0.0:
                return steps, -speed
            binade_end = 2.0 ** (math.floor(math.log2(speed)) + 1)
            skipped = max(0, math.floor((binade_end - speed) / change) - 1)
            speed += skipped * change
            steps += skipped
        following = -f32(-speed - gravity)
        if following == speed:
            return steps, -speed
        speed = following
        steps += 1
