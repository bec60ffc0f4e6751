// Preloaded into the sanitizer build of the game by the end-to-end tests. Mesa's GL driver,
// loaded for SDL's OpenGL renderer, is unloaded at SDL_Quit while memory it still points to
// is left allocated; LeakSanitizer, no longer seeing the driver's data, reports that memory
// from an unnamed module. With dlclose doing nothing every library stays mapped until exit.
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}
