#include "core.h"

// The one Core, constructed before main runs; its renderer field's address is the renderer
// slot every drawing object keeps.
Core core;

int main(int /*argc*/, char* /*argv*/[]) {
    core.coreInit();
    return 0;
}
