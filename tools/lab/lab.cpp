#include "lab.h"

#include "constants.h"
#include "exit_status.h"
#include "failure.h"
#include "frame_state.h"
#include "hang_up.h"
#include "key_state.h"
#include "level.h"
#include "level_frames.h"
#include "panel.h"
#include "recording_file.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

constexpr const char* kLabTitle = "Platform Test! lab";
constexpr const char* kDefaultSaveName = "platform-lab-%d.script";  // in the working directory
constexpr int kMaxDefaultSaves = 10000;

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
      view(nullptr),
      camera(0, 0),
      scriptPlayer(script),
      mode(Mode::kLive),
      speed(kNormalSpeed),
      heldFor(0),
      liveKeys(0),
      quit(false),
      viewFrame(-1),
      motionFrame(0),
      clock(seconds) {
    setProgramName(kLabProgram);
}

bool Lab::start(const std::optional<std::vector<KeyRun>>& runs, const std::string& sheet,
                std::string& error) {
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
    camera = Camera(core.levelOne().width(), core.screenWidth);
    restoreState(recording.current(), *player, camera);
    script = runs.value_or(std::vector<KeyRun>());
    scriptPlayer.restart();
    mode = runs.has_value() ? Mode::kPlay : Mode::kLive;

    SDL_AddEventWatch(collect, this);
    startPanel(core.window, renderer);
    return true;
}

void Lab::stop() {
    SDL_DelEventWatch(collect, this);
    stopPanel();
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

int Lab::collect(void* data, SDL_Event* event) {
    Lab* lab = static_cast<Lab*>(data);
    const std::lock_guard<std::mutex> hold(lab->eventsLock);
    lab->events.push_back(*event);
    return 0;
}

void Lab::takeEvents() {
    // The game's frame drains the queue itself; the watch has seen every event either way.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<SDL_Event> taken;
    {
        const std::lock_guard<std::mutex> hold(eventsLock);
        taken.swap(events);
    }
    for (const SDL_Event& event : taken) {
        panelEvent(event);
        if (event.type == SDL_QUIT) {
            quit = true;
        } else if (event.type == SDL_KEYDOWN &&
                   (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0 && !panelTakesText()) {
            for (const ControlKey& control : kControlKeys) {
                if (control.key == event.key.keysym.sym &&
                    (event.key.repeat == 0 || control.repeats)) {
                    perform(control.action);
                }
            }
        }
    }
    quit = quit || hungUp();
    // Keys typed into a panel input are text there, never the game's.
    liveKeys = panelTakesText() ? 0u : heldKeys(SDL_GetKeyboardState(nullptr));
}

void Lab::tick() {
    takeEvents();
    if (quit) {
        return;
    }
    runFrames();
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
    overlays.draw(renderer, recording, core.unit, whole);
    if (overlays.ghost && ghost.shown() != nullptr) {
        overlays.drawGhost(renderer, recording, *ghost.shown(), whole);
    }
    drawPanel(*this);
    SDL_RenderPresent(renderer);
}

void Lab::runFrames() {
    if (mode == Mode::kPaused) {
        return;
    }
    if (++heldFor < kSpeeds[speed].hold) {
        return;
    }
    heldFor = 0;
    const int frames = kSpeeds[speed].frames;
    if (frames > 0) {
        for (int i = 0; i < frames && advance(); ++i) {
        }
        return;
    }
    const double end = clock() + kFastBudget;
    for (int i = 1; advance(); ++i) {
        if (i % kClockCheckEvery == 0 && clock() >= end) {
            return;
        }
    }
}

bool Lab::advance() {
    if (mode == Mode::kLive) {
        return play(liveKeys);
    }
    if (recording.position < recording.total()) {
        recording.seek(recording.position + 1);
        return true;
    }
    unsigned keys = 0;
    if (scriptPlayer.next(nextMotion(), keys)) {
        return play(keys);
    }
    mode = Mode::kPaused;
    message = "paused at the last frame";
    return false;
}

bool Lab::play(unsigned held) {
    if (recording.full()) {
        mode = Mode::kPaused;
        message = "the recording is full (" + std::to_string(recording.capacity) +
                  " frames): save it, then restart";
        return false;
    }
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    holdKeys(keys, held);
    restoreState(recording.current(), *player, camera);
    player->motion = nextMotion();
    playFrame(core, nullptr, core.levelOne(), *player, camera, keys);
    viewFrame = -1;
    if (recording.position < recording.total()) {
        ghost.keepTake(recording);  // about to be re-recorded from here
    }
    const bool added = recording.add(held, captureState(*player, camera), player->motion);
    motionFrame = recording.position;
    return added;
}

void Lab::dropScript() {
    script.clear();
    scriptPlayer.restart();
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
        playFrame(core, viewDrawer, core.levelOne(), *player, camera, keys);
        restoreState(recording.current(), *player, camera);
    }
    SDL_UpdateTexture(view, nullptr, viewPicture->pixels, viewPicture->pitch);
    viewFrame = frame;
}

void Lab::perform(Action action) {
    switch (action) {
        case Action::kPauseResume:
            if (mode == Mode::kPaused) {
                mode = Mode::kLive;
                dropScript();
                heldFor = 0;
            } else {
                mode = Mode::kPaused;
            }
            break;
        case Action::kPlay:
            mode = Mode::kPlay;
            heldFor = 0;
            break;
        case Action::kStepForward:
            mode = Mode::kPaused;
            dropScript();
            play(liveKeys);
            break;
        case Action::kStepBack:
            mode = Mode::kPaused;
            recording.seek(recording.position - 1);
            break;
        case Action::kSlower:
            speed = speed > 0 ? speed - 1 : 0;
            break;
        case Action::kFaster:
            speed = speed + 1 < kSpeedCount ? speed + 1 : speed;
            break;
        case Action::kFirst:
            mode = Mode::kPaused;
            recording.seek(1);
            break;
        case Action::kLast:
            mode = Mode::kPaused;
            recording.seek(recording.total());
            break;
        case Action::kRestart:
            // The parameters tried so far stay for the next take.
            if (recording.total() > 0) {
                ghost.keepTake(std::move(recording));
            }
            recording.clear(nextMotion());
            motionFrame = 0;
            viewFrame = -1;
            dropScript();
            restoreState(recording.current(), *player, camera);
            mode = Mode::kLive;
            message = "restarted";
            break;
        case Action::kSave: {
            std::string error;
            if (!save(error)) {
                fail(kExitFailure, error);
                message = error + "; the recording is kept";
            }
            break;
        }
        case Action::kToggleBox:
            overlays.box = !overlays.box;
            break;
        case Action::kTogglePath:
            overlays.path = !overlays.path;
            break;
        case Action::kToggleObjects:
            overlays.objects = !overlays.objects;
            break;
        case Action::kToggleGhost:
            overlays.ghost = !overlays.ghost;
            break;
    }
}

MotionParams& Lab::nextMotion() {
    if (motionFrame != recording.position) {
        motion = recording.motionAt(recording.position);
        motionFrame = recording.position;
    }
    return motion;
}

bool Lab::save(std::string& error) {
    std::string path = recordPath;
    if (path.empty()) {
        path = saveAnew("", error);
    } else if (!saveScript(recording, path, error)) {
        path.clear();
    }
    if (path.empty()) {
        return false;
    }
    message = "saved " + std::to_string(recording.total()) + " frames to '" + path + "'";
    return true;
}

std::string Lab::saveAnew(const std::string& folder, std::string& error) const {
    for (int n = 1; n <= kMaxDefaultSaves; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kDefaultSaveName, n);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (access(path.c_str(), F_OK) == 0) {
            continue;
        }
        return saveScript(recording, path, error) ? path : std::string();
    }
    error = "no free file name to save to";
    return {};
}
