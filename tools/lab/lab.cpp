#include "lab/lab.h"

#include "common/failure.h"
#include "common/frame_state.h"
#include "common/key_state.h"
#include "common/level_frames.h"
#include "constants.h"
#include "lab/panel.h"
#include "lab/recording_file.h"
#include "lab/sweeps.h"
#include "level.h"

#include <cstdio>
#include <cstring>
#include <string>

constexpr const char* kLabTitle = "Platform Test! lab";

namespace {

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

Lab::Lab() : camera(0, 0), quit(false), clock(seconds) {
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
    picture.renderer = core.renderer;
    // The game's renderer waits for vertical sync, which SDL imitates with a sleep where the
    // driver has none; the lab paces itself with the game's pacer.
    SDL_RenderSetVSync(picture.renderer, 0);
    SDL_SetWindowTitle(core.window, kLabTitle);
    SDL_SetWindowSize(core.window, kLabWidth, kLabHeight);
    SDL_SetWindowPosition(core.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (!picture.make(core, error)) {
        return false;
    }
    {
        // The sheet's texture is made for the renderer that draws the view.
        const DrawTarget drawing(core, picture.viewDrawer());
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
    sweeps.reset();
    SDL_DelEventWatch(collect, this);
    stopPanel();
    frames.reset();
    player.reset();
    picture.free();
}

void Lab::tick() {
    takeEvents();
    if (quit) {
        return;
    }
    runFrames();
    editMode.update(*this);
    updateSweepTab(*this);
    catchUp();
    files.collectSave(take.branches.list.size(), view.message);
    view.timeline.follow(take.recording.position, take.recording.total());
    if (!picture.shows(take.recording.position)) {
        drawView();
    }
    compose();
}

void Lab::render() {
    drawView();
    compose();
}

void Lab::compose() {
    if (!picture.begin(core)) {
        return;
    }
    if (SDL_Surface* canvas = picture.canvas()) {
        SDL_Renderer* drawer = picture.canvasDrawer();
        const SDL_Rect whole{0, 0, core.screenWidth, core.screenHeight};
        view.overlays.draw(drawer, take.recording, level(), whole);
        if (view.overlays.ghost && ghost.shown() != nullptr) {
            view.overlays.drawGhost(drawer, take.recording, *ghost.shown(), whole);
        }
        editMode.drawOverlay(drawer, whole, take.recording.current().cameraX);
        SDL_RenderFlush(drawer);
        drawPanel(*this, *canvas);
    }
    picture.show();
}

void Lab::drawView() {
    const std::int64_t shown = take.recording.position;
    if (shown == 0) {
        SDL_FillRect(picture.view(), nullptr,
                     SDL_MapRGBA(picture.view()->format, kBackground.r, kBackground.g,
                                 kBackground.b, kBackground.a));
    } else {
        // The frame is run again from the state before it, this time drawing, so that the view
        // is the game's own picture of it; it ends in the state already recorded.
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        holdKeys(keys, take.recording.keysOf(shown));
        restoreState(take.recording.states[static_cast<std::size_t>(shown - 1)], *player, camera);
        player->motion = take.recording.motionAt(shown);
        playFrame(core, picture.viewDrawer(), level(), *player, camera, keys);
        restoreState(take.recording.current(), *player, camera);
    }
    picture.drawn(shown);
}
