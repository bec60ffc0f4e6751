#include "bench/scene.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "constants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int kRunFrames = 150;    // frames of each recorded run
constexpr int kRunInset = 20;      // pixels from the right strip's left end to the start
constexpr int kBytesPerPixel = 4;  // ARGB8888 read-back

Scene scene;

void stop(const std::string& what) {
    std::exit(fail(kExitFailure, what));
}

void drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
}

void issueBareFrame(SDL_Renderer* renderer) {
    drainEvents();
    SDL_SetRenderDrawColor(renderer, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

void issue(SDL_Renderer* renderer, const FrameCalls& frame) {
    SDL_Texture* texture = scene.player->texture.texture;
    drainEvents();
    SDL_SetRenderDrawColor(renderer, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, &frame.clip, &frame.sprite);
    if (frame.overlay) {
        SDL_RenderCopy(renderer, texture, &scene.player->clips[1], &frame.sprite);
    }
    for (std::size_t i = 0; i < std::size(kLevelOne); ++i) {
        if (kLevelOne[i].kind == kSolidBlock) {
            SDL_SetRenderDrawColor(renderer, kBlockColour.r, kBlockColour.g, kBlockColour.b,
                                   kBlockColour.a);
            SDL_RenderFillRect(renderer, &frame.objects[i]);
        } else if (frame.powerupShown) {
            SDL_SetRenderDrawColor(renderer, kPowerupColour.r, kPowerupColour.g, kPowerupColour.b,
                                   kPowerupColour.a);
            SDL_RenderFillRect(renderer, &frame.objects[i]);
        }
    }
    SDL_RenderPresent(renderer);
}

void restart(const LevelRun& run, Player& player, Camera& camera) {
    player = run.start;
    camera = run.startCamera;
}

namespace {

std::vector<Uint8> readPixels(SDL_Renderer* renderer) {
    std::vector<Uint8> pixels(kScreenWidth * kScreenHeight * kBytesPerPixel);
    // Two failed reads would leave two equal blank buffers and pass the comparison below.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             kScreenWidth * kBytesPerPixel) != 0) {
        stop("cannot read the frame's pixels back");
    }
    return pixels;
}

SDL_Rect shifted(SDL_Rect world, int cameraX) {
    world.x -= cameraX;
    return world;
}

// Plays the run with the game and writes down, after each frame, the calls it made; each entry
// is checked by drawing it and comparing the pixels with the game's frame.
void record(LevelRun& run, const char* name) {
    SDL_Renderer* renderer = scene.core.renderer;
    Player& player = *scene.player;
    Camera camera = run.startCamera;
    restart(run, player, camera);
    for (int frame = 0; frame < kRunFrames; ++frame) {
        const int cameraBefore = camera.posX;
        const int timerBefore = player.powerTimer;
        const bool sprintingBefore = player.sprinting;
        scene.core.levelOneFrame(player, camera, run.keys.data());
        const std::vector<Uint8> game = readPixels(renderer);

        FrameCalls calls{};
        calls.sprite = shifted(player.getRectangle(), cameraBefore);
        calls.clip = timerBefore == 0 ? player.clips[0] : player.clips[2];
        const int timerAtDraw = timerBefore == 0 ? 0 : timerBefore - 1;
        calls.overlay = sprintingBefore || timerAtDraw > 0;
        for (std::size_t i = 0; i < std::size(kLevelOne); ++i) {
            calls.objects[i] = shifted(worldRect(kLevelOne[i], scene.core.unit), camera.posX);
        }
        calls.powerupShown = player.powerTimer == 0;
        run.calls.push_back(calls);

        issue(renderer, calls);
        if (readPixels(renderer) != game) {
            stop("frame " + std::to_string(frame) + " of the " + name +
                 " run: the call list draws other pixels than the game");
        }
    }
    restart(run, player, camera);
}

}  // namespace

void setUpScene() {
    // The benchmarks are defined on the dummy driver's software renderer, unpaced.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    scene.core.init();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(scene.core.renderer, &info) != 0 ||
        std::strcmp(info.name, "software") != 0) {
        stop("SDL did not give the software renderer");
    }
    scene.player.emplace(&scene.core.renderer);
    if (scene.player->texture.texture == nullptr) {
        stop("run from the project root or from build/, where textures/player.png is");
    }
    scene.levelWidth = scene.core.levelOne().width();
    const Camera levelStart(scene.levelWidth, kScreenWidth);

    // Standing on the right strip near its left end, with the camera where it follows it to.
    const SDL_Rect strip = worldRect(kRightGroundStrip, scene.core.unit);
    Player standing = *scene.player;
    standing.spawnPending = false;
    standing.posX = strip.x + kRunInset;
    standing.posY = strip.y - kPlayerSize;
    standing.onGround = true;
    Camera following = levelStart;
    following.update(standing.posX, standing.posY);
    scene.rightStrip = LevelRun{standing, following, {}, {}};
    scene.rightStrip->keys[SDL_SCANCODE_RIGHT] = 1;
    record(*scene.rightStrip, "right strip");

    // A fresh player: it spawns, falls onto the left strip and stands left of the pillars, with
    // both pillars, the floating block and the power-up in view (the costliest frame to draw).
    scene.spawn = LevelRun{*scene.player, levelStart, {}, {}};
    record(*scene.spawn, "spawn");
}

void tearDownScene() {
    scene.rightStrip.reset();
    scene.spawn.reset();
    scene.player.reset();
    scene.core.close();
}
