// The game's entry point in the browser. The loops keep the desktop's shape: Asyncify turns
// the pacer's sleep into a return to the browser, which then runs the page and its events.
// What the page needs on top of the desktop game: a way to send the close request, which the
// browser has no window for, every level frame's state in the replay tool's CSV form, and a
// restart once the level has ended, since the page stays open where the game would exit.

#include "camera.h"
#include "common/csv.h"
#include "common/key_state.h"
#include "common/script.h"
#include "core.h"
#include "level.h"
#include "pacer.h"
#include "player.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

// The one Core, as on the desktop: its renderer field's address is the slot the objects keep.
Core core;

// The page's hooks (page.js); each does nothing when the page did not set it.
EM_JS(void, pagePhase, (const char* phase), {
    if (Module.onPhase) {
        Module.onPhase(UTF8ToString(phase));
    }
});
EM_JS(void, pageFrame, (const char* row), {
    if (Module.onFrame) {
        Module.onFrame(UTF8ToString(row));
    }
});
EM_JS(void, pageHeader, (const char* header), {
    if (Module.onHeader) {
        Module.onHeader(UTF8ToString(header));
    }
});

// Hands control back to the browser until the page asks for level one again.
EM_ASYNC_JS(void, waitForRestart, (), {
    await new Promise(function(resolve) { Module.platformRestart = resolve; });
    Module.platformRestart = undefined;
});

// The page's button: the close request the desktop's window sends. Called between frames.
extern "C" EMSCRIPTEN_KEEPALIVE void platformRequestClose() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

namespace {

void playLevelOne() {
    Player player(&core.renderer);
    Camera camera(core.levelOne().width(), core.screenWidth);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    FramePacer pacer;
    char row[kCsvRowCapacity];
    std::int64_t frame = 0;
    bool quit = false;
    while (!quit) {
        // Key events arrive only while the game sleeps, and the present sleeps too, so the
        // keys taken before the frame are the ones its motion step reads.
        const unsigned held = heldKeys(keys);
        quit = core.levelOneFrame(player, camera, keys);
        ++frame;
        formatRow(frameRow(frame, held, player, camera), row);
        pageFrame(row);
        pacer.wait();
    }
}

}  // namespace

int main() {
    core.init();
    pageHeader(csvHeader().c_str());
    pagePhase("waiting");
    core.waitingScreen();
    for (;;) {
        pagePhase("level");
        playLevelOne();
        pagePhase("ended");
        waitForRestart();
    }
}
