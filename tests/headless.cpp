// Every in-process test runs headless: SDL's dummy video driver with the software renderer,
// chosen before main so that any SDL_Init in a test sees them. An explicit choice in the
// environment is kept.
#include <cstdlib>

namespace {

const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return true;
}();

}  // namespace
