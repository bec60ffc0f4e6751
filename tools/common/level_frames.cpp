/*
 * Runs the game's frames for the tools, with a renderer or without one. Drawing is steered through
 * one shared slot, core.renderer, which a DrawTarget swaps for the length of a scope. LevelFrames
 * keeps the keys, camera and frame number between steps and passes each step to playFrame or
 * playStep.
 */
#include "common/level_frames.h"

#include "common/csv.h"
#include "common/key_state.h"
#include "common/row_writer.h"
#include "common/stop_signal.h"
#include "core.h"
#include "level.h"
#include "player.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// saved is filled before the body overwrites the slot, so targets can nest: playStep's inside
// runHeadless's puts back null, and the outer one the core's own renderer.
DrawTarget::DrawTarget(Core& core, SDL_Renderer* target) : core(core), saved(core.renderer) {
    core.renderer = target;
}

DrawTarget::~DrawTarget() {
    core.renderer = saved;
}

void chooseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

int runHeadless(Core& core, const std::function<int()>& work) {
    // Must come before core.init(), since SDL reads these variables when it starts up.
    chooseHeadlessDrivers();
    core.init();
    int status = 0;
    {
        // The inner scope ends before core.close(), so the core closes with its own renderer back
        // in the slot.
        const DrawTarget headless(core, nullptr);
        status = work();
    }
    core.close();
    return status;
}

bool playFrame(Core& core, SDL_Renderer* target, const Level& level, Player& player, Camera& camera,
               const Uint8* keys) {
    const DrawTarget drawing(core, target);
    // The tool's own handlers take the stop signals, so SDL turns none into a quit event.
    const bool quit = core.levelFrame(level, player, camera, keys);
    return quit || stopRequested();
}

void playStep(Core& core, const Level& level, Player& player, Camera& camera, const Uint8* keys) {
    const DrawTarget headless(core, nullptr);
    core.levelStep(level, player, camera, keys);
}

Player sheetlessPlayer(Core& core) {
    return Player(&core.renderer, std::string(), stderr);
}

LevelFrames::LevelFrames(Core& core, Player& player) : LevelFrames(core, core.levelOne(), player) {}

LevelFrames::LevelFrames(Core& core, const Level& level, Player& player)
    : core(core),
      level(level),
      player(player),
      camera(level.width(), core.screenWidth),
      keys{},
      held(0),
      frame(0),
      target(nullptr) {}

void LevelFrames::hold(unsigned keyBits) {
    // Both forms change together: the game reads keys, the CSV row reads held.
    held = keyBits;
    holdKeys(keys, keyBits);
}

bool LevelFrames::step() {
    ++frame;
    if (target != nullptr) {
        return playFrame(core, target, level, player, camera, keys) || stopRequested();
    }
    playStep(core, level, player, camera, keys);
    // Drains at frames 1024, 2048 and so on; a run of 1500 frames leaves its last 476 to the
    // caller's drain().
    if (frame % kDrainEveryFrames == 0 && drain()) {
        return true;
    }
    return stopRequested();
}

bool LevelFrames::drain() {
    return drainQuitRequests();
}

std::size_t LevelFrames::row(char* buffer) const {
    return formatRow(rowValues(), buffer);
}
