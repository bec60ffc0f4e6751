#include "world.h"

#include "constants.h"
#include "key_state.h"
#include "level.h"

#include <cstdio>

CheckLevel levelOneForCheck() {
    CheckLevel level;
    level.name = "level one";
    level.spawn = SDL_Point{kSpawnX, kSpawnY};
    const int unit = kScreenWidth / kUnitsAcross;
    int number = 0;
    for (const LevelObject& object : kLevelOne) {
        ++number;
        if (object.kind == kSolidBlock) {
            level.blocks.push_back(CheckedBlock{number, worldRect(object, unit)});
        }
    }
    return level;
}

namespace {

// The renderer slot of every checked player: always empty, so that a player never draws and
// copies of it can be made and dropped anywhere.
SDL_Renderer* noRenderer = nullptr;

}  // namespace

Player startingPlayer(const MotionParams& motion) {
    // An empty sheet path loads no sheet.
    Player player(&noRenderer, std::string(), stderr);
    player.motion = motion;
    return player;
}

World::World(const CheckLevel& level, const Player& start)
    : level(&level), player(start), camera(0, 0), start(start), keys{} {
    core.unit = core.screenWidth / kUnitsAcross;
    core.renderer = nullptr;
    restart();
}

void World::restart() {
    player = start;
    camera = Camera(kLevelWidthUnits * core.unit, core.screenWidth);
}

void World::step(unsigned keyBits) {
    holdKeys(keys, keyBits);
    core.levelOneStep(player, camera, keys);
}
