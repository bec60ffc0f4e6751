#pragma once

#include "dt.h"
#include "entity.h"
#include "motion.h"
#include "texture.h"

#include <SDL.h>

#include <cstdio>
#include <string>

// The player: its state from frame to frame, its keyboard-driven motion, its drawing and
// its resolution against the level's objects.
class Player : public Entity {
  public:
    SDL_Renderer** renderer;
    DeltaTime timer;
    bool onGround = false;
    bool hitCeiling = false;
    float velX = 0.0f;  // pixels per second, positive to the right
    float velY = 0.0f;  // pixels per second, positive upwards
    bool sprintJump = false;
    bool sprinting = false;
    int prevX;
    int prevY;
    bool spawnPending = true;
    int powerTimer = 0;  // frames of power-up left
    VantuTexture texture;
    SDL_Rect clips[3];    // normal, overlay, powered
    MotionParams motion;  // the game's values unless a tool changes them

    explicit Player(SDL_Renderer** renderer);
    // For tools: loads the sheet at `sheet`, reporting a failure to `report`; an empty `sheet`
    // loads none, for a player that never draws.
    Player(SDL_Renderer** renderer, const std::string& sheet, std::FILE* report);
    void loadMedia();
    void loadMedia(const std::string& sheet, std::FILE* report);

    // One frame of the player: spawn (first call only), record the start of the frame,
    // draw at the camera's offset, move, clear the contact flags.
    void print(int spawnX, int spawnY, int cameraX);
    void print(int spawnX, int spawnY, int cameraX, const Uint8* keys);

    // The motion step, reading SDL's keyboard state or the given one.
    void move();
    void move(const Uint8* keys);
    int intVelX();

    // Resolves the player against one object's rectangle; returns powerTimer.
    int check(SDL_Rect box, int type);
};
