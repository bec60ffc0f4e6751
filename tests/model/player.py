"""The player's motion step, frame step and collision resolution, written from the game's rules.

Velocities are float32 values held in Python floats; every product and sum is formed in double
precision (Python floats) from the exact operands and rounded to float32 only where the game
stores it. Positions are Python ints; the game's are 32-bit, held at the ends of their range.
"""

from dataclasses import dataclass, field

from f32 import f32, to_int32, trunc

TIME_STEP = f32(0.016)  # seconds per frame
ACCELERATION_FACTOR = 4
TOP_SPEED = 200  # pixels per second
POWERED_TOP_SPEED = 250
JUMP_SPEED = 500  # pixels per second
POWERED_JUMP_SPEED = 700
GRAVITY = 800  # pixels per second squared
SPRINT = f32(1.5)
ROUNDING_BIAS = 0.5  # pixels, added to the vertical displacement before truncation
SIZE = 40  # pixels, the player's width and height
POWERUP_FRAMES = 360



@dataclass
class MotionParams:
    """Every constant of the motion step and the power-up; the game's values by default."""

    timeStep: float = TIME_STEP
    accelFactor: int = ACCELERATION_FACTOR
    topSpeed: int = TOP_SPEED
    poweredTopSpeed: int = POWERED_TOP_SPEED
    jumpSpeed: int = JUMP_SPEED
    poweredJumpSpeed: int = POWERED_JUMP_SPEED
    gravity: int = GRAVITY
    sprintMultiplier: float = SPRINT  # a float32 value
    roundingBias: float = ROUNDING_BIAS
    powerupFrames: int = POWERUP_FRAMES


SOLID_BLOCK = 1
POWERUP = 2


@dataclass
class Keys:
    left: bool = False
    right: bool = False
    jump: bool = False
    sprint: bool = False

    @staticmethod
    def from_letters(letters):
        """L left, R right, J space (jump), S left shift (sprint)."""
        return Keys("L" in letters, "R" in letters, "J" in letters, "S" in letters)


@dataclass
class Player:
    posX: int = 0
    posY: int = 0
    prevX: int = 0
    prevY: int = 0
    rectX: int = 0
    rectY: int = 0
    velX: float = 0.0
    velY: float = 0.0
    onGround: bool = False
    hitCeiling: bool = False
    sprinting: bool = False
    sprintJump: bool = False
    powerTimer: int = 0
    spawnPending: bool = True
    # Positions are kept in the 32-bit range unless told otherwise, for long free falls.
    int_range: bool = True
    params: MotionParams = field(default_factory=MotionParams)

    def _position(self, value):
        return to_int32(value) if self.int_range else trunc(value)

    def move(self, keys):
        """One motion step."""
        p = self.params
        multiplier = p.sprintMultiplier
        self.sprinting = False
        powered = self.powerTimer > 0
        top = p.poweredTopSpeed if powered else p.topSpeed
        jump = p.poweredJumpSpeed if powered else p.jumpSpeed
        change = top * p.timeStep * p.accelFactor

        direction = (-1 if keys.left else 0) + (1 if keys.right else 0)
        if not keys.sprint and not self.sprintJump:
            multiplier = 1.0

        if direction == 1 and trunc(self.velX) < top:
            self.velX = f32(self.velX + change)
            if trunc(self.velX) > top:
                self.velX = float(top)
        if direction == -1 and trunc(self.velX) > -top:
            self.velX = f32(self.velX - change)
            if trunc(self.velX) < -top:
                self.velX = float(-top)
        if direction == 0 and self.velX != 0.0:
            if trunc(self.velX) > 0:
                self.velX = f32(self.velX - change)
                if trunc(self.velX) < 0:
                    self.velX = 0.0
            elif trunc(self.velX) < 0:
                self.velX = f32(self.velX + change)
                if trunc(self.velX) > 0:
                    self.velX = 0.0
            else:
                self.velX = 0.0

        if self.onGround:
            self.sprintJump = False
            if keys.jump and not self.hitCeiling:
                self.velY = float(jump)
                if keys.sprint:
                    self.sprintJump = True
        elif not self.sprintJump:
            multiplier = 1.0
        self.sprinting = multiplier != 1.0

        self.velY = f32(self.velY - p.gravity * p.timeStep)
        dx = f32(self.velX * p.timeStep * multiplier)
        dy = f32(self.velY * p.timeStep)
        self.posX = self._position(self.posX + trunc(dx))
        self.posY = self._position(self.posY - trunc(dy + p.roundingBias))

    def frame_step(self, spawn_x, spawn_y, keys):
        """The frame step without its drawing; says which clips it draws."""
        if self.spawnPending:
            self.spawnPending = False
            self.posX, self.posY = spawn_x, spawn_y
        self.prevX, self.prevY = self.posX, self.posY
        self.rectX, self.rectY = self.posX, self.posY
        powered_clip = self.powerTimer != 0
        if powered_clip:
            self.powerTimer -= 1
        overlay = self.sprinting or self.powerTimer > 0
        self.move(keys)
        self.onGround = False
        self.hitCeiling = False
        return powered_clip, overlay

    def check(self, rect, kind):
        """Resolution against one level object; returns the power-up timer."""
        if kind == SOLID_BLOCK:
            self._resolve_solid(rect)
        elif kind == POWERUP and self.powerTimer == 0:
            x, y = f32(self.posX), f32(self.posY)
            if inclusive(x, SIZE, rect.x, rect.x + rect.w) and inclusive(
                y, SIZE, rect.y, rect.y + rect.h
            ):
                self.powerTimer = self.params.powerupFrames
        return self.powerTimer

    def _resolve_solid(self, rect):
        left, top = rect.x, rect.y
        right, bottom = rect.x + rect.w, rect.y + rect.h
        x, y = f32(self.posX), f32(self.posY)
        moveX, moveY = self.posX - self.prevX, self.posY - self.prevY
        stepX, stepY = int(moveX / 2), int(moveY / 2)
        # Half-steps of 0 on both axes cannot move the player out: it steps back whole pixels
        # along the signs of its displacement instead, and one that did not move stays put.
        if stepX == 0 and stepY == 0:
            stepX, stepY = sign(moveX), sign(moveY)
        pushed = False
        while inclusive(x, SIZE, left, right) and strict(y, SIZE, top, bottom):
            if stepX == 0 and stepY == 0:
                break
            x, y = f32(x - stepX), f32(y - stepY)
            pushed = True
        if pushed:
            if strict(x, SIZE, left, right):
                while top > y + SIZE:
                    y = f32(y + 1)
                    self.velY = 0.0
                while y - 1 > bottom:
                    y = f32(y - 1)
            if strict(y, SIZE, top, bottom):
                while left > x + SIZE:
                    x = f32(x + 1)
                    self.velX = 0.0
                while x > right:
                    x = f32(x - 1)
                    self.velX = 0.0
        self.posX, self.posY = to_int32(x), to_int32(y)

        if inclusive(self.posX, SIZE, left, right):
            if self.posY + SIZE == top:
                self.onGround = True
                self.velY = 0.0
            elif self.posY == bottom:
                self.hitCeiling = True
                if self.velY > 0:
                    self.velY = f32(self.velY - trunc(self.velY))
        if inclusive(self.posY, SIZE, top, bottom):
            if self.posX + SIZE == left:
                if self.velX > 0:
                    self.velX = f32(self.velX - trunc(self.velX))
            elif self.posX == right:
                if self.velX < 0:
                    self.velX = f32(self.velX - trunc(self.velX))


def sign(value):
    return (value > 0) - (value < 0)


def inclusive(p, s, a, b):
    return (a <= p < b) or (a < p + s <= b) or (p < a and p + s > b)


def strict(p, s, a, b):
    return (a < p < b) or (a < p + s < b) or (p < a and p + s > b)
