#pragma once

#include <SDL.h>

class Camera;
class Player;

// Owns the window and the renderer and runs the two screen phases: the waiting screen,
// then level one.
class Core {
  public:
    int screenWidth;
    int screenHeight;
    int unit;
    SDL_Window* window;
    SDL_Renderer* renderer;

    Core();
    void init();
    void close();
    int coreInit();
    // The waiting screen: paced frames until the first quit request.
    void waitingScreen();
    void map1();

    // One frame of level one: drains the events, draws and moves the player, follows it with
    // the camera and resolves it against the level's objects, then presents. `keys` is the
    // keyboard state the motion step reads. Returns whether a quit request was polled.
    // With no renderer in the slot (a headless tool) the frame draws nothing and runs every
    // rule as usual: events, camera, motion, resolution and the power-up's timer.
    bool levelOneFrame(Player& player, Camera& camera, const Uint8* keys);
    // The frame's rules between the events and the present: the camera, the player's step and
    // the level's objects, drawn when the slot holds a renderer.
    void levelOneStep(Player& player, Camera& camera, const Uint8* keys);
    // One frame of the waiting screen: drains the events, clears and presents. Returns whether
    // a quit request was polled.
    bool waitingFrame();
};
