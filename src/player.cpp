#include "player.h"

#include "constants.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

int clampToInt(std::int64_t value) {
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Truncation toward zero, defined for every value: one beyond the int range (an infinity too)
// gives the nearest end of the range, which a player falling for hours reaches, and a NaN 0.
int truncToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return INT_MAX;
    }
    if (value <= -2147483649.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int satAdd(int a, int b) {
    return clampToInt(std::int64_t{a} + b);
}
int satSub(int a, int b) {
    return clampToInt(std::int64_t{a} - b);
}

int signOf(int value) {
    return (value > 0) - (value < 0);
}

// The part of a velocity after its whole pixels per second are taken off.
float fraction(float value) {
    const double v = value;
    return static_cast<float>(v - std::trunc(v));
}

// The far edge of a span; the working position is a float, so its sums are float sums.
float farEdge(float low, int size) {
    return static_cast<float>(double{low} + size);
}
int farEdge(int low, int size) {
    return satAdd(low, size);
}

// Whether the span [p, p + size) shares a pixel with [low, high).
template <typename P>
bool overlapsInclusive(P p, int size, int low, int high) {
    const P far = farEdge(p, size);
    return (low <= p && p < high) || (low < far && far <= high) || (p < low && far > high);
}

// Like overlapsInclusive, except that a span covering the other and sharing an edge with it
// does not count.
template <typename P>
bool overlapsStrict(P p, int size, int low, int high) {
    const P far = farEdge(p, size);
    return (low < p && p < high) || (low < far && far < high) || (p < low && far > high);
}

}  // namespace

Player::Player(SDL_Renderer** renderer) : Player(renderer, kSpriteSheet, stdout) {}

Player::Player(SDL_Renderer** renderer, const std::string& sheet, std::FILE* report) {
    width = kPlayerSize;
    height = kPlayerSize;
    rect.w = width;
    rect.h = height;
    this->renderer = renderer;
    texture.setRenderer(renderer);
    loadMedia(sheet, report);
}

void Player::loadMedia() {
    loadMedia(kSpriteSheet, stdout);
}

void Player::loadMedia(const std::string& sheet, std::FILE* report) {
    if (!sheet.empty()) {
        texture.loadTexture(sheet, report);
    }
    clips[0] = SDL_Rect{0, 0, width, height};
    clips[1] = SDL_Rect{width, 0, width, height};
    clips[2] = SDL_Rect{2 * width, 0, width, height};
}

void Player::print(int spawnX, int spawnY, int cameraX) {
    print(spawnX, spawnY, cameraX, SDL_GetKeyboardState(nullptr));
}

// A name the game's design fixes: the player's whole frame step, of which drawing is a part.
void Player::print(int spawnX, int spawnY, int cameraX, const Uint8* keys) {
    if (spawnPending) {
        spawnPending = false;
        posX = spawnX;
        posY = spawnY;
    }
    prevX = posX;
    prevY = posY;
    rect.x = posX;
    rect.y = posY;

    // Without a renderer (a headless tool) nothing is drawn; the timer still counts down.
    const bool draws = *renderer != nullptr;
    SDL_Rect dst = rect;
    dst.x = satSub(rect.x, cameraX);
    if (powerTimer == 0) {
        if (draws) {
            texture.render(&dst, &clips[0]);
        }
    } else {
        if (draws) {
            texture.render(&dst, &clips[2]);
        }
        powerTimer -= 1;
    }
    if (draws && (sprinting || powerTimer > 0)) {
        texture.render(&dst, &clips[1]);
    }

    // The flags found by the previous frame's collisions are read here, then cleared for
    // this frame's collisions to set afresh.
    move(keys);
    onGround = false;
    hitCeiling = false;
}

void Player::move() {
    move(SDL_GetKeyboardState(nullptr));
}

void Player::move(const Uint8* keys) {
    int direction = 0;
    float multiplier = motion.sprintMultiplier;
    sprinting = false;
    const bool powered = powerTimer > 0;
    const int topSpeed = powered ? motion.poweredTopSpeed : motion.topSpeed;
    const int jumpSpeed = powered ? motion.poweredJumpSpeed : motion.jumpSpeed;
    const double speedChange = static_cast<double>(topSpeed) * motion.timeStep * motion.accelFactor;

    const bool left = keys[SDL_SCANCODE_LEFT] != 0;
    const bool right = keys[SDL_SCANCODE_RIGHT] != 0;
    const bool jump = keys[SDL_SCANCODE_SPACE] != 0;
    const bool shift = keys[SDL_SCANCODE_LSHIFT] != 0;
    direction = (right ? 1 : 0) - (left ? 1 : 0);

    // Reads sprintJump as earlier frames left it; landing clears it further down.
    if (!shift && !sprintJump) {
        multiplier = 1.0f;
    }

    // The velocity is clamped only right after an acceleration: one already beyond the top
    // speed (a power-up just ended) is kept.
    if (direction == 1 && intVelX() < topSpeed) {
        velX = static_cast<float>(velX + speedChange);
        if (intVelX() > topSpeed) {
            velX = static_cast<float>(topSpeed);
        }
    }
    if (direction == -1 && intVelX() > -topSpeed) {
        velX = static_cast<float>(velX - speedChange);
        if (intVelX() < -topSpeed) {
            velX = static_cast<float>(-topSpeed);
        }
    }
    if (direction == 0 && velX != 0.0f) {
        if (intVelX() > 0) {
            velX = static_cast<float>(velX - speedChange);
            if (intVelX() < 0) {
                velX = 0.0f;
            }
        } else if (intVelX() < 0) {
            velX = static_cast<float>(velX + speedChange);
            if (intVelX() > 0) {
                velX = 0.0f;
            }
        } else {
            velX = 0.0f;
        }
    }

    if (onGround) {
        sprintJump = false;
        if (jump && !hitCeiling) {
            velY = static_cast<float>(jumpSpeed);
            if (shift) {
                sprintJump = true;
            }
        }
    }
    if (!onGround && !sprintJump) {
        multiplier = 1.0f;
    }
    sprinting = multiplier != 1.0f;

    velY = static_cast<float>(velY - static_cast<double>(motion.gravity) * motion.timeStep);
    const float dx = static_cast<float>(static_cast<double>(velX) * motion.timeStep * multiplier);
    const float dy = static_cast<float>(static_cast<double>(velY) * motion.timeStep);
    posX = satAdd(posX, truncToInt(dx));
    posY = satSub(posY, truncToInt(dy + motion.roundingBias));
}

int Player::intVelX() {
    return truncToInt(velX);
}

// A name the game's design fixes: the resolution of the player against one object.
int Player::check(SDL_Rect box, int type) {
    const int left = box.x;
    const int top = box.y;
    const int right = satAdd(box.x, box.w);
    const int bottom = satAdd(box.y, box.h);

    if (type == kPowerupKind) {
        const float x = static_cast<float>(posX);
        const float y = static_cast<float>(posY);
        if (powerTimer == 0 && overlapsInclusive(x, width, left, right) &&
            overlapsInclusive(y, height, top, bottom)) {
            powerTimer = motion.powerupFrames;
        }
        return powerTimer;
    }
    if (type != kSolidBlock) {
        return powerTimer;
    }

    float x = static_cast<float>(posX);
    float y = static_cast<float>(posY);
    bool pushedBack = false;
    // Steps back along this frame's displacement, half of it per pass, until the block no
    // longer overlaps.
    while (overlapsInclusive(x, width, left, right) && overlapsStrict(y, height, top, bottom)) {
        const int movedX = satSub(posX, prevX);
        const int movedY = satSub(posY, prevY);
        int stepX = movedX / 2;
        int stepY = movedY / 2;
        if (stepX == 0 && stepY == 0) {
            // A move of at most one pixel a side cannot be halved: step back whole pixels.
            // A player that did not move has nothing to step back along and keeps the overlap.
            if (movedX == 0 && movedY == 0) {
                break;
            }
            stepX = signOf(movedX);
            stepY = signOf(movedY);
        }
        const float nextX = static_cast<float>(static_cast<double>(x) - stepX);
        const float nextY = static_cast<float>(static_cast<double>(y) - stepY);
        // Far from the origin a float may not move by the step at all.
        if (nextX == x && nextY == y) {
            break;
        }
        x = nextX;
        y = nextY;
        pushedBack = true;
    }

    // Closes the gap the push-back left, one pixel at a time: flush on a top or side face,
    // one pixel short of a bottom face. The float tests end the loops where a pixel no longer
    // changes a float.
    if (pushedBack) {
        if (overlapsStrict(x, width, left, right)) {
            while (top > farEdge(y, height) && y + 1.0f != y) {
                y += 1.0f;
                velY = 0.0f;
            }
            while (y - 1.0f > bottom && y - 1.0f != y) {
                y -= 1.0f;
            }
        }
        if (overlapsStrict(y, height, top, bottom)) {
            while (left > farEdge(x, width) && x + 1.0f != x) {
                x += 1.0f;
                velX = 0.0f;
            }
            while (x > right && x - 1.0f != x) {
                x -= 1.0f;
                velX = 0.0f;
            }
        }
    }

    posX = truncToInt(x);
    posY = truncToInt(y);

    if (overlapsInclusive(posX, width, left, right)) {
        if (satAdd(posY, height) == top) {
            onGround = true;
            velY = 0.0f;
        } else if (posY == bottom) {
            hitCeiling = true;
            if (velY > 0.0f) {
                velY = fraction(velY);
            }
        }
    }
    if (overlapsInclusive(posY, height, top, bottom)) {
        if (satAdd(posX, width) == left) {
            if (velX > 0.0f) {
                velX = fraction(velX);
            }
        } else if (posX == right) {
            if (velX < 0.0f) {
                velX = fraction(velX);
            }
        }
    }
    return powerTimer;
}
