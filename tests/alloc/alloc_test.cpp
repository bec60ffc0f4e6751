// Counts every heap allocation of the process, SDL's included, over 10,000 frames of level
// one, drawn and headless. The malloc family is defined in this executable, so the dynamic linker
// binds SDL's and the C++ runtime's calls to it; each call forwards to glibc's own entry points.

#include "camera.h"
#include "common/script.h"
#include "common/script_file.h"
#include "core.h"
#include "files.h"
#include "keyboard.h"
#include "level_layout.h"
#include "player.h"
#include "temp_folder.h"

#include <SDL.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constexpr int kWindowWidth = 640;      // pixels
constexpr int kCountedFrames = 10000;  // frames
constexpr int kTraceDepth = 24;        // stack frames kept per recorded allocation
constexpr int kTracesKept = 4;         // allocations whose stacks are kept

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<bool> counting{false};
// Bytes held on the heap while `measuring`, and the most held at once.
std::atomic<bool> measuring{false};
std::atomic<long> liveBytes{0};
std::atomic<long> peakBytes{0};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};
std::atomic<int> tracesTaken{0};
std::array<std::array<void*, kTraceDepth>, kTracesKept> traces;
std::array<int, kTracesKept> traceDepths;
thread_local bool inHook = false;

void noteAllocation() {
    if (!counting.load(std::memory_order_relaxed) || inHook) {
        return;
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
    const int slot = tracesTaken.fetch_add(1, std::memory_order_relaxed);
    if (slot < kTracesKept) {
        inHook = true;
        traceDepths[slot] = backtrace(traces[slot].data(), kTraceDepth);
        inHook = false;
    }
}

void noteRelease(void* pointer) {
    if (pointer != nullptr && counting.load(std::memory_order_relaxed) && !inHook) {
        releases.fetch_add(1, std::memory_order_relaxed);
    }
}

void noteBytes(void* pointer) {
    if (pointer == nullptr || !measuring.load(std::memory_order_relaxed)) {
        return;
    }
    const long now = liveBytes.fetch_add(static_cast<long>(malloc_usable_size(pointer))) +
                     static_cast<long>(malloc_usable_size(pointer));
    long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

void noteBytesFreed(void* pointer) {
    if (pointer != nullptr && measuring.load(std::memory_order_relaxed)) {
        liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(pointer)));
    }
}

bool validAlignment(std::size_t alignment) {
    return alignment != 0 && (alignment & (alignment - 1)) == 0;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    noteAllocation();
    void* pointer = __libc_malloc(size);
    noteBytes(pointer);
    return pointer;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    noteAllocation();
    void* pointer = __libc_calloc(count, size);
    noteBytes(pointer);
    return pointer;
}

void* realloc(void* pointer, std::size_t size) noexcept {
    noteAllocation();
    const long before =
        pointer != nullptr && measuring.load() ? static_cast<long>(malloc_usable_size(pointer)) : 0;
    void* moved = __libc_realloc(pointer, size);
    if (moved != nullptr || size == 0) {
        // Counted as a new block beside the old one, as a copy needs both.
        noteBytes(moved);
        liveBytes.fetch_sub(before);
    }
    return moved;
}

void free(void* pointer) noexcept {
    noteRelease(pointer);
    noteBytesFreed(pointer);
    __libc_free(pointer);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    noteAllocation();
    if (!validAlignment(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    noteAllocation();
    if (!validAlignment(alignment) || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

}  // extern "C"

namespace {

// One lap of level one from the spawn: a fall and a rest, hops over the pillars that take the
// power-up and clear the gap, a run on the right strip, sprint jumps back over the gap, a rest
// until the power-up runs out. Laps repeat from a fresh player, so the warm-up lap has already
// taken every drawing path that the counted frames take.
struct Phase {
    int frames;
    bool left;
    bool right;
    bool jump;
    bool sprint;
};
constexpr std::array<Phase, 5> kLap{{
    {60, false, false, false, false},
    {200, false, true, true, false},
    {60, false, true, false, true},
    {100, true, false, true, true},
    {160, false, false, false, false},
}};

class LevelLaps {
  public:
    LevelLaps(Core& core, Player& player)
        : core(core), player(player), start(player), camera(layout::kLevelWidth, kWindowWidth) {}

    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            const Phase& phase = kLap[phaseIndex];
            const support::KeyboardState keys({phase.left, phase.right, phase.jump, phase.sprint});
            core.levelOneFrame(player, camera, keys.state);
            if (++frameInPhase == phase.frames) {
                frameInPhase = 0;
                if (++phaseIndex == kLap.size()) {
                    phaseIndex = 0;
                    player = start;
                    camera = Camera(layout::kLevelWidth, kWindowWidth);
                }
            }
        }
    }

  private:
    Core& core;
    Player& player;
    const Player start;
    Camera camera;
    std::size_t phaseIndex = 0;
    int frameInPhase = 0;
};

int lapFrames() {
    int frames = 0;
    for (const Phase& phase : kLap) {
        frames += phase.frames;
    }
    return frames;
}

// Runs a warm-up lap, then counts the allocations and frees of the counted frames, printing
// the stacks of the first few.
void expectNoAllocations(Core& core, Player& player) {
    LevelLaps laps(core, player);
    laps.run(lapFrames());
    // backtrace() loads the unwinder on its first call, which allocates.
    std::array<void*, kTraceDepth> warm;
    backtrace(warm.data(), kTraceDepth);

    allocations = 0;
    releases = 0;
    tracesTaken = 0;
    counting = true;
    laps.run(kCountedFrames);
    counting = false;

    const int kept = std::min<int>(tracesTaken.load(), kTracesKept);
    for (int i = 0; i < kept; ++i) {
        std::fprintf(stderr, "allocation %d of the counted frames:\n", i + 1);
        backtrace_symbols_fd(traces[i].data(), traceDepths[i], STDERR_FILENO);
    }
    EXPECT_EQ(allocations.load(), 0) << "allocations in " << kCountedFrames << " frames";
    EXPECT_EQ(releases.load(), 0) << "frees in " << kCountedFrames << " frames";
}

void startSoftwareRenderer(Core& core) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    core.init();
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(core.renderer, &info), 0);
    ASSERT_STREQ(info.name, "software");
}

TEST(Allocation, LevelOneFramesAllocateNothing) {
    Core core;
    startSoftwareRenderer(core);
    Player player(&core.renderer);
    ASSERT_NE(player.texture.texture, nullptr) << "textures/player.png not found";
    expectNoAllocations(core, player);
    core.close();
}

// The same with no renderer in the slot, as a headless tool runs the frame.
TEST(Allocation, HeadlessFramesAllocateNothing) {
    Core core;
    startSoftwareRenderer(core);
    Player player(&core.renderer);
    ASSERT_NE(player.texture.texture, nullptr) << "textures/player.png not found";
    SDL_Renderer* renderer = core.renderer;
    core.renderer = nullptr;
    expectNoAllocations(core, player);
    core.renderer = renderer;
    core.close();
}

// A script of many one-frame lines, read by the tools' one reader: a parsed line costs at
// most 16 bytes, and the reading and parsing never hold more than half as much again, the
// file's text included.
TEST(Allocation, AScriptOfManyShortLinesPeaksWithinHalfAsMuchAgainAsItsRuns) {
    constexpr int kLines = 1000000;
    support::TempFolder folder;
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += i % 3 == 0 ? "1 R\n" : i % 3 == 1 ? "1 -\n" : "1 RJ\n";
    }
    const std::string path = folder.file("many.script").string();
    ASSERT_TRUE(support::writeFile(path, text));
    text = std::string();

    std::vector<KeyRun> runs;
    Failure failure;
    liveBytes = 0;
    peakBytes = 0;
    measuring = true;
    const bool read = readScriptFile(path, "script", runs, failure);
    measuring = false;
    ASSERT_TRUE(read) << failure.message;
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(kLines));
    EXPECT_LE(sizeof(KeyRun), 16u);
    const double parsed = static_cast<double>(runs.size() * sizeof(KeyRun));
    EXPECT_LE(static_cast<double>(peakBytes.load()), 1.5 * parsed)
        << "peak " << peakBytes.load() << " bytes for " << parsed << " bytes of runs";
}

}  // namespace
