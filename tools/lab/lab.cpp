#include "lab.h"

#include "constants.h"
#include "failure.h"
#include "frame_state.h"
#include "key_state.h"
#include "level.h"
#include "level_frames.h"
#include "panel.h"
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
    : levelName(kLevelOneName),
      renderer(nullptr),
      viewPicture(nullptr),
      viewDrawer(nullptr),
      view(nullptr),
      camera(0, 0),
      mode(Mode::kLive),
      edit(Edit::kReadWrite),
      speed(kNormalSpeed),
      heldFor(0),
      liveKeys(0),
      saveBranches(true),
      quit(false),
      viewFrame(-1),
      seekTarget(-1),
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
    // The window's own format, so that the game's drawing blends as it does in its window.
    viewPicture = SDL_CreateRGBSurfaceWithFormat(0, core.screenWidth, core.screenHeight, 32,
                                                 SDL_GetWindowPixelFormat(core.window));
    viewDrawer = viewPicture != nullptr ? SDL_CreateSoftwareRenderer(viewPicture) : nullptr;
    view = viewPicture != nullptr
               ? SDL_CreateTexture(renderer, viewPicture->format->format,
                                   SDL_TEXTUREACCESS_STREAMING, core.screenWidth, core.screenHeight)
               : nullptr;
    if (view == nullptr || viewDrawer == nullptr) {
        error = std::string("cannot make the game's view: ") + SDL_GetError();
        return false;
    }
    // Copied as it is: the view is opaque, and blending would only cost time.
    SDL_SetTextureBlendMode(view, SDL_BLENDMODE_NONE);
    {
        // The sheet's texture is made for the renderer that draws the view.
        const DrawTarget drawing(core, viewDrawer);
        player.emplace(&core.renderer, sheet, stderr);
    }
    camera = Camera(level().width(), core.screenWidth);
    frames.emplace(core, level(), *player, camera);
    takesLevel = std::make_shared<const Level>(level());
    recording.level = levelName;
    recording.levelPlayed = takesLevel;
    if (runs.has_value()) {
        // The script is the take, played in read-only; its frames are played as they come.
        bool cut = false;
        recording = takeOfScript(*runs, marks, recording.capacity, cut, checks);
        recording.level = levelName;
        recording.levelPlayed = takesLevel;
        if (cut) {
            message = "the script has more frames than a recording holds: its first " +
                      std::to_string(recording.capacity) + " are the take";
        }
        edit = Edit::kReadOnly;
        mode = Mode::kPlay;
        // A script ending on a mark, as platform-check writes a finding, is opened to look at
        // that frame: the lab pauses there, as at any script's end, with the objects outlined
        // and the one the mark names ("... at block N", N from 1 in the level's order) apart.
        if (!recording.markers.empty() && recording.markers.back().frame == recording.total()) {
            overlays.objects = true;
            const std::string& name = recording.markers.back().name;
            const std::size_t at = name.rfind(kMarkedBlock);
            int number = 0;
            if (at != std::string::npos &&
                std::sscanf(name.c_str() + at + std::strlen(kMarkedBlock), "%d", &number) == 1 &&
                number >= 1 && static_cast<std::size_t>(number) <= level().objects().size()) {
                overlays.concerned = number - 1;
            }
        }
    }
    restoreState(recording.current(), *player, camera);

    // The lab sees its events through a watch instead of polling them itself as ImGui's SDL
    // examples do: the game's frame drains the queue every frame, as it must to see a quit
    // request, and whatever arrived while frames ran (many per tick when fast forwarding)
    // would be drained there unseen. The watch sees each event as SDL queues it, from whichever
    // thread queues it, hence the lock.
    SDL_AddEventWatch(collect, this);
    startPanel(core.window, renderer);
    return true;
}

void Lab::stop() {
    saving.wait();
    SDL_DelEventWatch(collect, this);
    stopPanel();
    frames.reset();
    player.reset();
    if (view != nullptr) {
        SDL_DestroyTexture(view);
        view = nullptr;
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
    collectSave();
    timeline.follow(recording.position, recording.total());
    if (viewFrame != recording.position) {
        drawView();
    }
    compose();
}

void Lab::render() {
    drawView();
    compose();
}

void Lab::compose() {
    setColour(renderer, kPanelColour);
    SDL_RenderClear(renderer);
    const SDL_Rect whole{0, 0, core.screenWidth, core.screenHeight};
    SDL_RenderCopy(renderer, view, nullptr, &whole);
    overlays.draw(renderer, recording, level(), whole);
    if (overlays.ghost && ghost.shown() != nullptr) {
        overlays.drawGhost(renderer, recording, *ghost.shown(), whole);
    }
    editMode.drawOverlay(renderer, whole, recording.current().cameraX);
    drawPanel(*this);
    SDL_RenderPresent(renderer);
}

void Lab::drawView() {
    const std::int64_t frame = recording.position;
    if (frame == 0) {
        SDL_FillRect(viewPicture, nullptr,
                     SDL_MapRGBA(viewPicture->format, kBackground.r, kBackground.g, kBackground.b,
                                 kBackground.a));
    } else {
        // The frame is run again from the state before it, this time drawing, so that the view
        // is the game's own picture of it; it ends in the state already recorded.
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        holdKeys(keys, recording.keysOf(frame));
        restoreState(recording.states[static_cast<std::size_t>(frame - 1)], *player, camera);
        player->motion = recording.motionAt(frame);
        playFrame(core, viewDrawer, level(), *player, camera, keys);
        restoreState(recording.current(), *player, camera);
    }
    SDL_UpdateTexture(view, nullptr, viewPicture->pixels, viewPicture->pitch);
    viewFrame = frame;
}
