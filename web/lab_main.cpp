// The lab's entry point in the browser: the same Lab as platform-lab, driven by the same loop,
// with what the page needs on top. Its files live in emscripten's memory file system: the page
// writes a shared link's run there before the lab starts, and the files it is given later; it
// asks, between ticks, for a file to be opened, for the take, its trace or the level to be
// written there for a download, or for what a link holds; and it is told, after every tick,
// the frame shown and its state, so that the page and its tests can read them.

#include "common/csv.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/frame_state.h"
#include "common/input_file.h"
#include "common/level_file.h"
#include "common/level_writer.h"
#include "common/script_file.h"
#include "common/sprite_sheet.h"
#include "lab/lab.h"
#include "lab/recording_file.h"
#include "motion.h"
#include "pacer.h"

#include <SDL.h>
#include <emscripten.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where the page puts a shared link's run (web/lab-page.js): in kLinkFolder, the take's script,
// the level's map when it is not level one and the parameters tried as `NAME VALUE` lines; and
// where the files for a download are written. The lab reads the link's files, and each file
// the page gives it, from within their folder, so that its messages name the file alone.
constexpr const char* kLinkFolder = "/link";
constexpr const char* kLinkScript = "take.script";
constexpr const char* kLinkLevel = "level.tmj";
constexpr const char* kLinkParameters = "parameters.txt";
constexpr const char* kOutFolder = "/out";
// The lab's working directory, where it finds the sprite sheet.
constexpr const char* kHome = "/";
// What a download of level one, edited, is called.
constexpr const char* kLevelOneFile = "level-one.tmj";

// The page's hooks (lab-page.js).
EM_JS(void, pageMessage, (const char* text), { Module.onLabMessage(UTF8ToString(text)); });
EM_JS(void, pageState,
      (double frame, double total, const char* mode, const char* row, double rerecords,
       double marks),
      {
          Module.onLabState(frame, total, UTF8ToString(mode), UTF8ToString(row), rerecords, marks);
      });
EM_JS(void, pageDownload, (const char* path, const char* name),
      { Module.onLabDownload(UTF8ToString(path), UTF8ToString(name)); });
EM_JS(void, pageLink,
      (const char* script, const char* level, const char* levelName, const char* parameters,
       double frame, double rerecords),
      {
          Module.onLabLink(UTF8ToString(script), UTF8ToString(level), UTF8ToString(levelName),
                           UTF8ToString(parameters), frame, rerecords);
      });
// The take is now a file's the user has: the page need not ask before it is left.
EM_JS(void, pageTakeKept, (), { Module.onLabTakeKept(); });
EM_JS(double, linkFrame, (), { return Module.labLink ? Module.labLink.frame : -1; });
EM_JS(double, linkRerecords, (), { return Module.labLink ? Module.labLink.rerecords : 0; });
EM_JS(void, linkLevelName, (char* buffer, int size),
      { stringToUTF8(Module.labLink ? Module.labLink.levelName : "", buffer, size); });

namespace {

// What the page asks for, by the numbers lab-page.js gives them (`requests`).
enum class Request {
    kOpenLevel = 1,
    kOpenScript,
    kDownloadScript,
    kDownloadTrace,
    kDownloadLevel,
    kLink
};

struct PageRequest {
    Request kind;
    std::string path;  // the file to open
};

std::vector<PageRequest> pending;  // taken by the loop after each tick

constexpr int kLongestName = 256;  // bytes of a level's name in a link, with its NUL

bool exists(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0;
}

// Sets the parameters `text` names, as `NAME VALUE` lines; false, with `error`, for one that
// is not a parameter or not a value of it.
bool setParameters(const std::string& text, MotionParams& params, std::string& error) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t blank = line.find(' ');
        const MotionParam* param =
            blank == std::string::npos ? nullptr : findMotionParam(line.substr(0, blank));
        if (param == nullptr) {
            error = "no movement parameter in '" + line + "'";
            return false;
        }
        if (!setMotionParam(params, *param, line.substr(blank + 1), error)) {
            error = std::string(param->name) + " value " + error;
            return false;
        }
    }
    return true;
}

// A shared link's run, as the page wrote it: its level and take, the frame shown and the
// parameters tried there. Whatever cannot be read leaves the lab to start as new, and says so.
struct LinkRun {
    std::optional<std::vector<KeyRun>> runs;
    std::vector<std::string> marks;
    std::int64_t frame = -1;
    std::int64_t rerecords = 0;
    std::optional<std::string> parameters;  // tried at the frame shown
};

LinkRun readLinkFiles(Lab& lab) {
    LinkRun link;
    if (!exists(kLinkScript)) {
        return link;
    }
    Failure failure;
    std::optional<Level> level;
    std::string parameters;
    MotionParams checked;
    std::string error;
    std::vector<KeyRun> runs;
    if (exists(kLinkLevel) && !readLevelOption(kLinkLevel, level, failure)) {
        error = failure.message;
    } else if (!readScriptFile(kLinkScript, "script", runs, failure, &link.marks)) {
        error = failure.message;
    } else if (exists(kLinkParameters) && (!readWholeFile(kLinkParameters, parameters) ||
                                           !setParameters(parameters, checked, error))) {
        error = error.empty() ? "its parameters cannot be read" : error;
    } else {
        if (level) {
            char name[kLongestName];
            linkLevelName(name, kLongestName);
            lab.givenLevel = std::move(level);
            lab.take.levelName = name[0] != '\0' ? name : levelName(kLinkLevel);
        }
        link.runs = std::move(runs);
        link.frame = static_cast<std::int64_t>(linkFrame());
        link.rerecords = static_cast<std::int64_t>(linkRerecords());
        link.parameters = parameters;
        return link;
    }
    link.marks.clear();
    pageMessage(
        ("This link's run cannot be played (" + error + "); the lab starts as new.").c_str());
    return link;
}

// Reads the link's files from within their folder.
LinkRun readLink(Lab& lab) {
    if (linkFrame() < 0 || chdir(kLinkFolder) != 0) {
        return {};
    }
    LinkRun link = readLinkFiles(lab);
    chdir(kHome);
    return link;
}

std::string outPath(const std::string& name) {
    mkdir(kOutFolder, 0777);
    return std::string(kOutFolder) + "/" + name;
}

// The level's file name for a download and in a link: the name it was opened or saved as, or
// level one's.
std::string levelFileName(const Lab& lab) {
    const std::string& name =
        lab.take.levelName == kLevelOneName ? kLevelOneFile : lab.take.levelName;
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Opens a file the page wrote into a folder of its own, from within that folder.
bool openGiven(Lab& lab, const std::string& path, bool (Lab::*open)(const std::string&)) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || chdir(path.substr(0, slash).c_str()) != 0) {
        lab.view.message = "the page's file '" + path + "' cannot be opened";
        return false;
    }
    const bool opened = (lab.*open)(path.substr(slash + 1));
    chdir(kHome);
    return opened;
}

void reportFailure(Lab& lab, const std::string& error) {
    fail(kExitFailure, error);
    lab.view.message = error;
    pageMessage(error.c_str());
}

// The parameters for the next frame that are not the game's, as `NAME VALUE` lines.
std::string parametersTried(Lab& lab) {
    const MotionParams& tried = lab.nextMotion();
    const MotionParams game;
    std::string lines;
    for (int i = 0; i < kMotionParamCount; ++i) {
        const std::string value = motionParamText(tried, kMotionParams[i]);
        if (value != motionParamText(game, kMotionParams[i])) {
            lines += std::string(kMotionParams[i].name) + " " + value + "\n";
        }
    }
    return lines;
}

// The page's save job (lab-jobs.js): a download's script, or its trace played on the level's
// map at `levelPath`, written in a worker from the take's frames and `about` (its rerecords,
// level name, markers and checks, as web/lab_worker.cpp reads them).
EM_JS(bool, saverBusy, (), { return Module.labSaver.running; });
EM_JS(void, saverStart,
      (const char* levelPath, const void* keys, int frames, const void* motions, int motionBytes,
       const void* motionOf, int motionOfBytes, const char* about, bool trace, const char* name,
       const char* kept),
      {
          Module.labSaver.start(UTF8ToString(levelPath), {
              keys : HEAPU8.slice(keys, keys + frames),
              motions : HEAPU8.slice(motions, motions + motionBytes),
              motionOf : HEAPU8.slice(motionOf, motionOf + motionOfBytes),
              about : UTF8ToString(about),
              trace,
              name : UTF8ToString(name),
              kept : UTF8ToString(kept)
          });
      });

// Hands the take over to be written for a download: formatting a long one takes seconds, which
// the page's frames go on through.
void startSave(Lab& lab, bool trace) {
    const Recording& take = lab.take.recording;
    const char* name = trace ? "platform-lab.csv" : "platform-lab.script";
    if (saverBusy()) {
        pageMessage("A download is still being written; try again once it is offered.");
        return;
    }
    std::string error;
    // The trace holds every frame of the take, those not played yet too, played in the worker.
    const std::string levelPath = trace ? outPath("save.tmj") : "";
    if (trace && !saveLevelFile(lab.level(), levelPath, error)) {
        reportFailure(lab, error);
        return;
    }
    std::string about = std::to_string(take.rerecords) + "\n" + take.level + "\n";
    for (const Marker& marker : take.markers) {
        about += "mark " + std::to_string(marker.frame) + " " + marker.name + "\n";
    }
    for (const TakeCheck& check : take.checks) {
        about += "check " + std::to_string(check.frame) + " " + check.goal.text + "\n";
    }
    const std::string kept = std::to_string(take.total()) + " " + std::to_string(take.rerecords) +
                             " " + std::to_string(take.markers.size());
    saverStart(levelPath.c_str(), take.keys.data(), static_cast<int>(take.keys.size()),
               take.motions.data(), static_cast<int>(take.motions.size() * sizeof(MotionParams)),
               take.motionOf.data(), static_cast<int>(take.motionOf.size() * sizeof(std::uint32_t)),
               about.c_str(), trace, name, kept.c_str());
    pageMessage((std::string(name) + " is being written for download.").c_str());
}

void serve(Lab& lab, const PageRequest& request) {
    std::string error;
    switch (request.kind) {
        case Request::kOpenLevel:
            openGiven(lab, request.path, &Lab::openLevel);
            pageMessage(lab.view.message.c_str());
            return;
        case Request::kOpenScript:
            if (openGiven(lab, request.path, &Lab::openRecording)) {
                pageTakeKept();
            }
            pageMessage(lab.view.message.c_str());
            return;
        case Request::kDownloadScript:
            startSave(lab, false);
            return;
        case Request::kDownloadTrace:
            startSave(lab, true);
            return;
        case Request::kDownloadLevel: {
            const std::string name = levelFileName(lab);
            const std::string path = outPath(name);
            if (saveLevelFile(lab.level(), path, error)) {
                pageDownload(path.c_str(), name.c_str());
            } else {
                reportFailure(lab, error);
            }
            return;
        }
        case Request::kLink: {
            const std::string script = outPath("link.script");
            // Level one as the game has it needs no map; edited, it does.
            const bool levelOne = !lab.givenLevel && lab.editMode.level() == nullptr;
            const std::string level = levelOne ? std::string() : outPath("link.tmj");
            if (!saveScript(lab.take.recording, script, error) ||
                (!level.empty() && !saveLevelFile(lab.level(), level, error))) {
                reportFailure(lab, error);
                return;
            }
            pageLink(script.c_str(), level.c_str(), levelFileName(lab).c_str(),
                     parametersTried(lab).c_str(), static_cast<double>(lab.take.recording.position),
                     static_cast<double>(lab.take.recording.rerecords));
            return;
        }
    }
}

const char* modeName(Lab::Mode mode) {
    switch (mode) {
        case Lab::Mode::kLive:
            return "live";
        case Lab::Mode::kPlay:
            return "play";
        case Lab::Mode::kPaused:
            break;
    }
    return "paused";
}

void reportState(const Lab& lab) {
    const std::int64_t frame = lab.take.recording.position;
    char row[kCsvRowCapacity] = "";
    if (frame > 0) {
        formatRow(frameRow(frame, lab.take.recording.keysOf(frame), lab.take.recording.current()),
                  row);
    }
    pageState(static_cast<double>(frame), static_cast<double>(lab.take.recording.total()),
              modeName(lab.playback.mode), row, static_cast<double>(lab.take.recording.rerecords),
              static_cast<double>(lab.take.recording.markers.size()));
}

}  // namespace

// The page's request, taken after the current tick. Called between ticks.
extern "C" EMSCRIPTEN_KEEPALIVE void labRequest(int kind, const char* path) {
    pending.push_back({static_cast<Request>(kind), path});
    // Ends an idle wait for events.
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        pageMessage((std::string("The lab cannot start: ") + SDL_GetError()).c_str());
        return kExitFailure;
    }
    Lab lab;
    LinkRun link = readLink(lab);
    lab.core.init();
    std::string error;
    if (!lab.start(link.runs, spriteSheetPath(), error, link.marks)) {
        pageMessage(("The lab cannot start: " + error).c_str());
        return kExitFailure;
    }
    if (link.runs) {
        lab.take.recording.rerecords = link.rerecords;
        if (link.frame > lab.take.recording.total()) {
            pageMessage(("This link's frame " + std::to_string(link.frame) +
                         " is past the end of its take, which has " +
                         std::to_string(lab.take.recording.total()) +
                         " frames; the lab shows the last.")
                            .c_str());
            link.frame = lab.take.recording.total();
        }
        lab.seekTo(link.frame);
    }
    FramePacer pacer;
    while (!lab.quit) {
        lab.tick();
        // The parameters tried at the link's frame, once the lab shows it.
        if (link.parameters && lab.playback.seekTarget < 0 &&
            lab.take.recording.position == link.frame) {
            setParameters(*link.parameters, lab.nextMotion(), error);
            link.parameters.reset();
        }
        std::vector<PageRequest> requests;
        requests.swap(pending);
        for (const PageRequest& request : requests) {
            serve(lab, request);
        }
        reportState(lab);
        if (lab.idle()) {
            lab.waitForChange();
        } else {
            pacer.wait();
        }
    }
    lab.stop();
    lab.core.close();
    return 0;
}
