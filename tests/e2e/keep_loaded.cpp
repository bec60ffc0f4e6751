// Preloaded into the sanitizer build of the game by the end-to-end tests. With dlclose doing
// nothing, every library stays mapped until exit, so LeakSanitizer can name the system
// library a leak comes from (Mesa's driver is otherwise unloaded before the leak check).
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}
