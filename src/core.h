#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class Level;
class Player;

// After SDL_Init: whether SDL fell back to a driver that shows nothing because no display is
// reachable. An explicit SDL_VIDEODRIVER is honoured as asked, so then it is false.
bool runsWithoutDisplay();

// Takes every event SDL has queued, as each of the game's frames does first; returns whether a
// quit request (a close, Ctrl+C, SIGTERM) was among them.
bool drainQuitRequests();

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
    // The same frame and step over any level: its width for the camera, its spawn point, its
    // objects built in its order. Level one's frame is this one over levelOne().
    bool levelFrame(const Level& level, Player& player, Camera& camera, const Uint8* keys);
    void levelStep(const Level& level, Player& player, Camera& camera, const Uint8* keys);
    // Level one at the current `unit`; built the first time a unit is asked for and kept, so
    // that its frames allocate nothing and a reference to it stays good.
    const Level& levelOne();
    // Builds the level's objects that touch the player, and those in view when the frame draws,
    // in the level's order: for a level that resolves near the player, the same as building
    // every object.
    void buildNear(const Level& level, Player& player, int cameraX);
    // One frame of the waiting screen: drains the events, clears and presents. Returns whether
    // a quit request was polled.
    bool waitingFrame();

  private:
    // Level one for each unit asked for, and the units.
    std::vector<std::shared_ptr<const Level>> levelOneLayouts;
    std::vector<int> levelOneUnits;
    // The broad phase's lists, kept for their capacity: the objects a drawn frame shows, those
    // touching the player where it was last looked for, and the blocks' screen rectangles
    // waiting to be filled.
    std::vector<std::uint32_t> inView;
    std::vector<std::uint32_t> touching;
    std::vector<SDL_Rect> fills;

    void fillBlocks();
};
