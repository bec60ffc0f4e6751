#include "core.h"

#include "block.h"
#include "camera.h"
#include "constants.h"
#include "level.h"
#include "pacer.h"
#include "player.h"
#include "powerup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pixels: up to here from 0 a float holds every whole number.
constexpr std::int64_t kFloatWholeLimit = std::int64_t{1} << 24;

// Start-up failures are the one thing reported: the game cannot run without a window.
[[noreturn]] void failStartup(const char* step, const char* reason) {
    std::fprintf(stderr, "platform-test: %s: %s\n", step, reason);
    SDL_Quit();
    std::exit(EXIT_FAILURE);
}

void clearScreen(SDL_Renderer* renderer) {
    if (renderer == nullptr) {
        return;
    }
    SDL_SetRenderDrawColor(renderer, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(renderer);
}

// Draws the object and resolves the player against it, as the game builds each object.
void build(const Level::Object& object, SDL_Renderer** renderer, Player& player, int cameraX) {
    const SDL_Rect& r = object.rect;
    if (object.kind == kSolidBlock) {
        const Block block(r.x, r.y, r.w, r.h, renderer, &player, cameraX);
    } else {
        const Powerup powerup(r.x, r.y, renderer, &player, cameraX);
    }
}

}  // namespace

// SDL falls back to drivers that show nothing when no display is reachable; a window there
// could never be seen or closed.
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

Core::Core()
    : screenWidth(kScreenWidth), screenHeight(kScreenHeight), window(nullptr), renderer(nullptr) {}

void Core::init() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failStartup("SDL_Init", SDL_GetError());
    }
    if (runsWithoutDisplay()) {
        failStartup("SDL_Init", "no display available (set SDL_VIDEODRIVER=dummy to run headless)");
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

// A name the game's design fixes: the whole run, start-up to shutdown; all main does.
int Core::coreInit() {
    init();
    waitingScreen();
    map1();
    close();
    return 0;
}

void Core::waitingScreen() {
    FramePacer pacer;
    bool quit = false;
    while (!quit) {
        quit = waitingFrame();
        pacer.wait();
    }
}

// A name the game's design fixes: level one's loop, paced frames until a quit request.
void Core::map1() {
    Player player(&renderer);
    Camera camera(levelOne().width(), screenWidth);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    FramePacer pacer;
    bool quit = false;
    while (!quit) {
        quit = levelOneFrame(player, camera, keys);
        pacer.wait();
    }
}

bool Core::levelOneFrame(Player& player, Camera& camera, const Uint8* keys) {
    return levelFrame(levelOne(), player, camera, keys);
}

void Core::levelOneStep(Player& player, Camera& camera, const Uint8* keys) {
    levelStep(levelOne(), player, camera, keys);
}

bool Core::levelFrame(const Level& level, Player& player, Camera& camera, const Uint8* keys) {
    // The quit request is acted on only after the frame is finished.
    const bool quit = drainQuitRequests();

    clearScreen(renderer);
    levelStep(level, player, camera, keys);
    if (renderer != nullptr) {
        SDL_RenderPresent(renderer);
    }
    return quit;
}

void Core::levelStep(const Level& level, Player& player, Camera& camera, const Uint8* keys) {
    camera.setUp(level.width(), screenWidth);
    const SDL_Point spawn = level.spawn();
    player.print(spawn.x, spawn.y, camera.getPosX(), keys);

    // The camera follows the rectangle recorded before this frame's motion.
    const int followY = player.getRectangle().y;
    const int followX = player.getRectangle().x;
    camera.update(followX, followY);

    if (level.resolution() == Level::Resolution::nearPlayer) {
        buildNear(level, player, camera.getPosX());
        return;
    }
    // Each object draws itself and resolves the player as it is built, in the level's order.
    for (const Level::Object& object : level.objects()) {
        build(object, &renderer, player, camera.getPosX());
    }
}

// The broad phase. An object whose rectangle neither touches nor overlaps the player's changes
// nothing when it resolves the player: the push-back needs an overlap, the snap a push-back,
// the contact tests a shared edge and the power-up an overlap, and the write-back gives the
// position back unchanged while it is a whole number a float holds exactly. Nor does drawing
// an object off screen change a pixel. So building only the objects that touch the player, and
// those in view, in the level's order, gives the frame of building them all, to the bit. Each
// build may move the player, so the next one is looked for from where the player is then.
// Beyond the range where a float holds every whole number, a block's write-back rounds the
// position, so there the next object is built whatever it touches.
void Core::buildNear(const Level& level, Player& player, int cameraX) {
    const std::vector<Level::Object>& objects = level.objects();
    inView.clear();
    fills.clear();
    if (renderer != nullptr) {
        level.objectsMeeting(SDL_Rect{cameraX, 0, screenWidth - 1, screenHeight - 1}, inView);
    }
    // Blocks resolve here with an empty slot; their drawing is gathered into `fills`.
    SDL_Renderer* none = nullptr;
    std::size_t shown = 0;
    std::size_t near = 0;
    SDL_Rect lookedAt{0, 0, -1, -1};  // where `touching` was found; none yet
    for (std::size_t from = 0; from < objects.size();) {
        const bool exact = std::abs(static_cast<std::int64_t>(player.posX)) <= kFloatWholeLimit &&
                           std::abs(static_cast<std::int64_t>(player.posY)) <= kFloatWholeLimit;
        std::size_t next = from;
        if (exact) {
            // Looked for again only when a build has moved the player.
            const SDL_Rect at{player.posX, player.posY, player.width, player.height};
            if (!SDL_RectEquals(&at, &lookedAt)) {
                level.objectsMeeting(at, touching);
                lookedAt = at;
                near = 0;
            }
            while (near < touching.size() && touching[near] < from) {
                ++near;
            }
            next = near < touching.size() ? touching[near] : objects.size();
        }
        while (shown < inView.size() && inView[shown] < from) {
            ++shown;
        }
        if (shown < inView.size()) {
            next = std::min<std::size_t>(next, inView[shown]);
        }
        if (next >= objects.size()) {
            break;
        }
        const Level::Object& object = objects[next];
        if (object.kind == kSolidBlock && renderer != nullptr) {
            const SDL_Rect& r = object.rect;
            fills.push_back(SDL_Rect{r.x - cameraX, r.y, r.w, r.h});
            build(object, &none, player, cameraX);
        } else {
            // A power-up draws over the blocks before it and under those after it.
            fillBlocks();
            build(object, &renderer, player, cameraX);
        }
        from = next + 1;
    }
    fillBlocks();
}

// Fills the gathered blocks. Nothing else is drawn between them and all are the same opaque
// green, so any rectangles that cover the same pixels give the same picture: rectangles of one
// row that meet are filled as one, which SDL's software renderer fills many times faster than
// the narrow ones.
void Core::fillBlocks() {
    if (fills.empty()) {
        return;
    }
    std::sort(fills.begin(), fills.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.y != b.y ? a.y < b.y : a.h != b.h ? a.h < b.h : a.x < b.x;
    });
    std::size_t kept = 0;
    for (std::size_t i = 1; i < fills.size(); ++i) {
        SDL_Rect& last = fills[kept];
        const SDL_Rect& r = fills[i];
        const std::int64_t lastEnd = std::int64_t{last.x} + last.w;
        if (r.y == last.y && r.h == last.h && last.w > 0 && r.w > 0 && r.h > 0 && r.x <= lastEnd) {
            last.w =
                static_cast<int>(std::max<std::int64_t>(lastEnd, std::int64_t{r.x} + r.w) - last.x);
        } else {
            fills[++kept] = r;
        }
    }
    fills.resize(kept + 1);
    SDL_SetRenderDrawColor(renderer, kBlockColour.r, kBlockColour.g, kBlockColour.b,
                           kBlockColour.a);
    SDL_RenderFillRects(renderer, fills.data(), static_cast<int>(fills.size()));
    fills.clear();
}

const Level& Core::levelOne() {
    for (std::size_t i = 0; i < levelOneUnits.size(); ++i) {
        if (levelOneUnits[i] == unit) {
            return *levelOneLayouts[i];
        }
    }
    levelOneLayouts.push_back(std::make_shared<const Level>(buildLevelOne(unit)));
    levelOneUnits.push_back(unit);
    return *levelOneLayouts.back();
}

bool Core::waitingFrame() {
    const bool quit = drainQuitRequests();
    clearScreen(renderer);
    SDL_RenderPresent(renderer);
    return quit;
}
