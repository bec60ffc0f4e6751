#include "core.h"

#include "block.h"
#include "camera.h"
#include "pacer.h"
#include "player.h"
#include "powerup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int kScreenWidth = 640;     // pixels
constexpr int kScreenHeight = 480;    // pixels
constexpr int kUnitsAcross = 16;      // grid units across the window
constexpr int kLevelWidthUnits = 36;  // grid units
constexpr int kSpawnX = 100;          // pixels
constexpr int kSpawnY = 100;          // pixels

namespace {

// Start-up failures are the one thing reported: the game cannot run without a window.
[[noreturn]] void failStartup(const char* step, const char* reason) {
    std::fprintf(stderr, "platform-test: %s: %s\n", step, reason);
    SDL_Quit();
    std::exit(EXIT_FAILURE);
}

// SDL falls back to drivers that show nothing when no display is reachable; a window there
// could never be seen or closed. An explicit SDL_VIDEODRIVER is honoured as asked.
bool runsWithoutDisplay() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool drainQuitRequests() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            quit = true;
        }
    }
    return quit;
}

}  // namespace

Core::Core()
    : screenWidth(kScreenWidth), screenHeight(kScreenHeight), window(nullptr), renderer(nullptr) {}

void Core::init() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failStartup("SDL_Init", SDL_GetError());
    }
    if (runsWithoutDisplay()) {
        failStartup("SDL_Init", "no display available (set SDL_VIDEODRIVER to run headless)");
    }
    window = SDL_CreateWindow("Platform Test!", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              screenWidth, screenHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        failStartup("SDL_CreateWindow", SDL_GetError());
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        // Without an accelerated driver SDL picks its software renderer for these flags.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    }
    if (renderer == nullptr) {
        failStartup("SDL_CreateRenderer", SDL_GetError());
    }
    unit = screenWidth / kUnitsAcross;
}

void Core::close() {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    window = nullptr;
    renderer = nullptr;
    SDL_Quit();
}

int Core::coreInit() {
    init();
    FramePacer pacer;
    bool quit = false;
    while (!quit) {
        quit = drainQuitRequests();
        SDL_SetRenderDrawColor(renderer, 0, 0, 100, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        pacer.wait();
    }
    map1();
    close();
    return 0;
}

void Core::map1() {
    Player player(&renderer);
    Camera camera(kLevelWidthUnits * unit, screenWidth);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    FramePacer pacer;
    bool quit = false;
    while (!quit) {
        quit = levelOneFrame(player, camera, keys);
        pacer.wait();
    }
}

bool Core::levelOneFrame(Player& player, Camera& camera, const Uint8* keys) {
    // The quit request is acted on only after the frame is finished.
    const bool quit = drainQuitRequests();

    SDL_SetRenderDrawColor(renderer, 0, 0, 100, 255);
    SDL_RenderClear(renderer);

    camera.setUp(kLevelWidthUnits * unit, screenWidth);
    player.print(kSpawnX, kSpawnY, camera.getPosX(), keys);

    // The camera follows the rectangle recorded before this frame's motion.
    const int followY = player.getRectangle().y;
    const int followX = player.getRectangle().x;
    camera.update(followX, followY);

    // Each object draws itself and resolves the player as it is built, in this order.
    const Block floating(8 * unit, 7 * unit, 2 * unit, 2 * unit, &renderer, &player,
                         camera.getPosX());
    const Block leftPillar(4 * unit, 9 * unit, unit, 2 * unit, &renderer, &player,
                           camera.getPosX());
    const Block rightPillar(6 * unit, 9 * unit, unit, 2 * unit, &renderer, &player,
                            camera.getPosX());
    const Block leftGround(0, 11 * unit, 16 * unit, unit, &renderer, &player, camera.getPosX());
    const Block rightGround(20 * unit, 11 * unit, 16 * unit, unit, &renderer, &player,
                            camera.getPosX());
    const Powerup powerup(13 * unit, 8 * unit, &renderer, &player, camera.getPosX());

    SDL_RenderPresent(renderer);
    return quit;
}
