#include "lab.h"

#include "constants.h"
#include "failure.h"
#include "frame_state.h"
#include "key_state.h"
#include "level.h"
#include "level_frames.h"
#include "panel.h"
#include "panel_painter.h"
#include "recording_file.h"

#include <cstdio>
#include <cstring>
#include <string>

constexpr const char* kLabTitle = "Platform Test! lab";

namespace {

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void setColour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

}  // namespace

Lab::Lab()
    : renderer(nullptr),
      viewPicture(nullptr),
      viewDrawer(nullptr),
      frame(nullptr),
      canvas(nullptr),
      canvasDrawer(nullptr),
      camera(0, 0),
      quit(false),
      viewFrame(-1),
      motionFrame(0),
      clock(seconds) {
    setProgramName(kLabProgram);
}

const Level& Lab::level() {
    if (const Level* edited = editMode.level()) {
        return *edited;
    }
    return givenLevel ? *givenLevel : core.levelOne();
}

bool Lab::start(const std::optional<std::vector<KeyRun>>& runs, const std::string& sheet,
                std::string& error, const std::vector<std::string>& marks,
                const std::vector<CheckLine>& checks) {
    renderer = core.renderer;
    // The game's renderer waits for vertical sync, which SDL imitates with a sleep where the
    // driver has none; the lab paces itself with the game's pacer.
    SDL_RenderSetVSync(renderer, 0);
    SDL_SetWindowTitle(core.window, kLabTitle);
    SDL_SetWindowSize(core.window, kLabWidth, kLabHeight);
    SDL_SetWindowPosition(core.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // The window's own format, so that the game's drawing blends as it does in its window,
    // unless the panel cannot be painted in it.
    viewPicture = SDL_CreateRGBSurfaceWithFormat(0, core.screenWidth, core.screenHeight, 32,
                                                 SDL_GetWindowPixelFormat(core.window));
    if (viewPicture != nullptr && !PanelPainter::paints(*viewPicture->format)) {
        SDL_FreeSurface(viewPicture);
        viewPicture = SDL_CreateRGBSurfaceWithFormat(0, core.screenWidth, core.screenHeight, 32,
                                                     SDL_PIXELFORMAT_RGB888);
    }
    viewDrawer = viewPicture != nullptr ? SDL_CreateSoftwareRenderer(viewPicture) : nullptr;
    frame = viewPicture != nullptr
                ? SDL_CreateTexture(renderer, viewPicture->format->format,
                                    SDL_TEXTUREACCESS_STREAMING, kLabWidth, kLabHeight)
                : nullptr;
    if (frame == nullptr || viewDrawer == nullptr) {
        error = std::string("cannot make the lab's picture: ") + SDL_GetError();
        return false;
    }
    // Copied as it is: the picture is opaque, and blending would only cost time.
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    {
        // The sheet's texture is made for the renderer that draws the view.
        const DrawTarget drawing(core, viewDrawer);
        player.emplace(&core.renderer, sheet, stderr);
    }
    camera = Camera(level().width(), core.screenWidth);
    frames.emplace(core, level(), *player, camera);
    take.playOn(level());
    if (runs.has_value()) {
        // The script is the take, played in read-only; its frames are played as they come.
        bool cut = false;
        take.replace(takeOfScript(*runs, marks, take.recording.capacity, cut, checks));
        if (cut) {
            view.message = "the script has more frames than a recording holds: its first " +
                           std::to_string(take.recording.capacity) + " are the take";
        }
        files.filed(take.recording);
        playback.edit = Edit::kReadOnly;
        playback.mode = Mode::kPlay;
        // A script ending on a mark, as platform-check writes a finding, is opened to look at
        // that frame: the lab pauses there, as at any script's end, with the objects outlined
        // and the one the mark names ("... at block N", N from 1 in the level's order) apart.
        if (!take.recording.markers.empty() &&
            take.recording.markers.back().frame == take.recording.total()) {
            view.overlays.objects = true;
            const std::string& name = take.recording.markers.back().name;
            const std::size_t at = name.rfind(kMarkedBlock);
            int number = 0;
            if (at != std::string::npos &&
                std::sscanf(name.c_str() + at + std::strlen(kMarkedBlock), "%d", &number) == 1 &&
                number >= 1 && static_cast<std::size_t>(number) <= level().objects().size()) {
                view.overlays.concerned = number - 1;
            }
        }
    }
    restoreState(take.recording.current(), *player, camera);

    // The lab sees its events through a watch instead of polling them itself as ImGui's SDL
    // examples do: the game's frame drains the queue every frame, as it must to see a quit
    // request, and whatever arrived while frames ran (many per tick when fast forwarding)
    // would be drained there unseen. The watch sees each event as SDL queues it, from whichever
    // thread queues it, hence the lock.
    SDL_AddEventWatch(collect, this);
    startPanel(core.window);
    return true;
}

void Lab::stop() {
    files.job.wait();
    SDL_DelEventWatch(collect, this);
    stopPanel();
    frames.reset();
    player.reset();
    aimCanvas(nullptr, 0);
    if (frame != nullptr) {
        SDL_DestroyTexture(frame);
        frame = nullptr;
    }
    if (viewDrawer != nullptr) {
        SDL_DestroyRenderer(viewDrawer);
        viewDrawer = nullptr;
    }
    SDL_FreeSurface(viewPicture);
    viewPicture = nullptr;
}

void Lab::tick() {
    takeEvents();
    if (quit) {
        return;
    }
    runFrames();
    editMode.update(*this);
    catchUp();
    files.collectSave(take.branches.list.size(), view.message);
    view.timeline.follow(take.recording.position, take.recording.total());
    if (viewFrame != take.recording.position) {
        drawView();
    }
    compose();
}

void Lab::render() {
    drawView();
    compose();
}

bool Lab::aimCanvas(void* pixels, int pitch) {
    if (canvas != nullptr && canvas->pixels == pixels && canvas->pitch == pitch) {
        return true;
    }
    if (canvasDrawer != nullptr) {
        SDL_DestroyRenderer(canvasDrawer);
        canvasDrawer = nullptr;
    }
    SDL_FreeSurface(canvas);
    canvas = nullptr;
    if (pixels == nullptr) {
        return false;
    }
    canvas = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kLabWidth, kLabHeight, 32, pitch,
                                                viewPicture->format->format);
    canvasDrawer = canvas != nullptr ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    return canvasDrawer != nullptr;
}

void* Lab::windowPixels(int& pitch) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(core.window);
    if (surface == nullptr || surface->w != kLabWidth || surface->h != kLabHeight ||
        surface->format->format != viewPicture->format->format) {
        return nullptr;
    }
    SDL_RenderFlush(renderer);
    pitch = surface->pitch;
    return surface->pixels;
}

void Lab::compose() {
    // The software renderer draws into the window's own picture, so the lab's is composed
    // there, saving a copy of the whole window a frame; any other renderer is handed it in
    // the frame's texture.
    int pitch = 0;
    void* pixels = windowPixels(pitch);
    const bool inWindow = pixels != nullptr;
    if (!inWindow && SDL_LockTexture(frame, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    if (aimCanvas(pixels, pitch)) {
        // Every pixel is drawn afresh: a locked texture need not hold what it held.
        const std::size_t viewRow = static_cast<std::size_t>(viewPicture->w) * sizeof(Uint32);
        for (int y = 0; y < viewPicture->h; ++y) {
            std::memcpy(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                        static_cast<const Uint8*>(viewPicture->pixels) +
                            static_cast<std::ptrdiff_t>(y) * viewPicture->pitch,
                        viewRow);
        }
        const Uint32 panel =
            SDL_MapRGBA(canvas->format, kPanelColour.r, kPanelColour.g, kPanelColour.b, 255);
        PanelPainter::fill(*canvas, {viewPicture->w, 0, kLabWidth - viewPicture->w, viewPicture->h},
                           panel);
        PanelPainter::fill(*canvas, {0, viewPicture->h, kLabWidth, kLabHeight - viewPicture->h},
                           panel);
        const SDL_Rect whole{0, 0, core.screenWidth, core.screenHeight};
        view.overlays.draw(canvasDrawer, take.recording, level(), whole);
        if (view.overlays.ghost && ghost.shown() != nullptr) {
            view.overlays.drawGhost(canvasDrawer, take.recording, *ghost.shown(), whole);
        }
        editMode.drawOverlay(canvasDrawer, whole, take.recording.current().cameraX);
        SDL_RenderFlush(canvasDrawer);
        drawPanel(*this, *canvas);
    }
    if (!inWindow) {
        SDL_UnlockTexture(frame);
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer, &width, &height) == 0 &&
            (width > kLabWidth || height > kLabHeight)) {
            setColour(renderer, kPanelColour);
            SDL_RenderClear(renderer);  // a window made larger than the lab's picture
        }
        const SDL_Rect all{0, 0, kLabWidth, kLabHeight};
        SDL_RenderCopy(renderer, frame, nullptr, &all);
    }
    SDL_RenderPresent(renderer);
}

void Lab::drawView() {
    const std::int64_t shown = take.recording.position;
    if (shown == 0) {
        SDL_FillRect(viewPicture, nullptr,
                     SDL_MapRGBA(viewPicture->format, kBackground.r, kBackground.g, kBackground.b,
                                 kBackground.a));
    } else {
        // The frame is run again from the state before it, this time drawing, so that the view
        // is the game's own picture of it; it ends in the state already recorded.
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        holdKeys(keys, take.recording.keysOf(shown));
        restoreState(take.recording.states[static_cast<std::size_t>(shown - 1)], *player, camera);
        player->motion = take.recording.motionAt(shown);
        playFrame(core, viewDrawer, level(), *player, camera, keys);
        restoreState(take.recording.current(), *player, camera);
    }
    viewFrame = shown;
}
