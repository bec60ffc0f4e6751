#include "check/world.h"

#include "common/key_state.h"
#include "constants.h"
#include "level.h"

#include <cstdio>
#include <utility>

CheckLevel checkLevel(std::string name, Level level) {
    std::vector<CheckedBlock> blocks;
    std::vector<int> blockOfObject;
    int number = 0;
    for (const Level::Object& object : level.objects()) {
        ++number;
        blockOfObject.push_back(object.kind == kSolidBlock ? static_cast<int>(blocks.size()) : -1);
        if (object.kind == kSolidBlock) {
            blocks.push_back(CheckedBlock{number, object.rect});
        }
    }
    const SDL_Point spawn = level.spawn();
    return CheckLevel{std::move(name), std::move(level), std::move(blocks),
                      std::move(blockOfObject), spawn};
}

CheckLevel levelOneForCheck() {
    return checkLevel("level one", buildLevelOne(kScreenWidth / kUnitsAcross));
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
    core.renderer = nullptr;
    restart();
}

void World::restart() {
    player = start;
    camera = Camera(level->level.width(), core.screenWidth);
}

void World::step(unsigned keyBits) {
    holdKeys(keys, keyBits);
    core.levelStep(level->level, player, camera, keys);
}
