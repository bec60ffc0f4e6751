#include "replay.h"

#include "camera.h"
#include "core.h"
#include "csv.h"
#include "output_file.h"
#include "path_picture.h"
#include "player.h"
#include "script.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

constexpr int kLevelWidthUnits = 36;            // grid units
constexpr int kOffPicture = -1000;              // pixels, far outside the level picture
constexpr int kExitFailure = 1;                 // a file could not be read or written
constexpr int kExitBadInput = 2;                // a bad script or bad options
constexpr int kExitInterrupted = 130;           // a quit request (SIGINT, SIGTERM) stopped the run
constexpr std::size_t kStdoutBuffer = 1 << 16;  // bytes
constexpr const char* kProgram = "platform-replay";
constexpr const char* kStdinName = "standard input";

constexpr const char* kUsage =
    "Usage: platform-replay [--png FILE] [--frames DIR] [SCRIPT]\n"
    "\n"
    "Plays level one of Platform Test! headless from a key script and prints every frame's\n"
    "state as CSV on standard output. SCRIPT is a file, or standard input when it is omitted\n"
    "or -.\n"
    "\n"
    "  --png FILE    also draw the whole level, 1440 x 480, with the player's path into FILE\n"
    "  --frames DIR  also save every frame as the game draws it: DIR/frame-000001.png, ...\n"
    "  --help        print this help\n"
    "\n"
    "Script: one line per run of frames, COUNT KEYS\n"
    "  COUNT  how many frames the keys are held, 1 to 100000000\n"
    "  KEYS   any of L (left arrow), R (right arrow), J (space, jump) and S (left shift,\n"
    "         sprint), in any order, or - for no key\n"
    "  # starts a comment; blank lines are skipped. For example:\n"
    "    60 -    # stand still for 60 frames\n"
    "    30 RS   # then sprint right for 30\n"
    "\n"
    "Output: a header, then one line per frame, written once the frame is complete:\n"
    "  frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,powerTimer,"
    "cameraX\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written; 2 a bad script or bad\n"
    "options; 130 stopped by SIGINT or SIGTERM.\n";

namespace {

struct Options {
    bool help = false;
    std::string png;
    std::string frames;
    std::string script;
    bool scriptGiven = false;
};

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}

std::string failure(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

// Takes the value of --png or --frames, given as the next argument or after '='.
bool optionValue(const std::string& name, int argc, char** argv, int& i, std::string& value,
                 std::string& error) {
    const std::string argument = argv[i];
    if (argument.size() > name.size()) {
        value = argument.substr(name.size() + 1);
    } else if (i + 1 < argc) {
        value = argv[++i];
    } else {
        error = name + " needs a value";
        return false;
    }
    if (value.empty()) {
        error = name + " needs a value";
        return false;
    }
    return true;
}

bool parseArguments(int argc, char** argv, Options& options, std::string& error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
        } else if (isOption && (argument == "--help" || argument == "-h")) {
            options.help = true;
        } else if (isOption && (argument == "--png" || argument.rfind("--png=", 0) == 0)) {
            if (!options.png.empty()) {
                error = "--png given twice";
                return false;
            }
            if (!optionValue("--png", argc, argv, i, options.png, error)) {
                return false;
            }
        } else if (isOption && (argument == "--frames" || argument.rfind("--frames=", 0) == 0)) {
            if (!options.frames.empty()) {
                error = "--frames given twice";
                return false;
            }
            if (!optionValue("--frames", argc, argv, i, options.frames, error)) {
                return false;
            }
        } else if (isOption) {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (options.scriptGiven) {
            error = "more than one script: '" + options.script + "' and '" + argument + "'";
            return false;
        } else {
            options.script = argument;
            options.scriptGiven = true;
        }
    }
    return true;
}

int readScript(const Options& options, std::vector<KeyRun>& runs) {
    const bool fromStdin = !options.scriptGiven || options.script == "-";
    const std::string name = fromStdin ? kStdinName : options.script;
    std::ifstream file;
    if (!fromStdin) {
        file.open(options.script);
        if (!file) {
            return fail(kExitFailure, failure("cannot open script", options.script));
        }
    }
    std::istream& in = fromStdin ? std::cin : file;
    ScriptError error{};
    const bool parsed = parseScript(in, runs, error);
    if (in.bad()) {
        return fail(kExitFailure, "cannot read " + name);
    }
    if (!parsed) {
        return fail(kExitBadInput, name + ":" + std::to_string(error.line) + ": " + error.message);
    }
    return 0;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Checks what can be checked of the outputs before SDL starts; nothing is created yet.
int checkOutputs(const Options& options) {
    if (!options.png.empty() && isDirectory(options.png)) {
        errno = EISDIR;
        return fail(kExitFailure, failure("cannot write", options.png));
    }
    if (!options.frames.empty() && exists(options.frames) && !isDirectory(options.frames)) {
        errno = ENOTDIR;
        return fail(kExitFailure, failure("cannot write frames into", options.frames));
    }
    return 0;
}

// Makes the frames folder if needed and proves that files can be made in it.
int prepareFrames(const std::string& dir) {
    if (!exists(dir) && mkdir(dir.c_str(), 0777) != 0) {
        return fail(kExitFailure, failure("cannot make", dir));
    }
    OutputFile probe;
    if (!probe.open(dir + "/.probe")) {
        return fail(kExitFailure, failure("cannot write frames into", dir));
    }
    probe.discard();
    return 0;
}

std::string framePath(const std::string& dir, std::int64_t frame) {
    char name[48];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
    return dir + name;
}

// The game reads its sprite sheet relative to the working directory and reports a missing one
// on standard output. While the players are made, standard output goes to standard error, so
// that the report cannot mix with the CSV; and when the working directory has no sheet, the
// one copied beside the tool is used.
class MediaLoading {
  public:
    bool begin() {
        std::fflush(stdout);
        savedOut = dup(STDOUT_FILENO);
        if (savedOut < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            return false;
        }
        if (access(kSpriteSheet, R_OK) == 0) {
            return true;
        }
        char exe[4096];
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length <= 0) {
            return true;
        }
        std::string dir(exe, static_cast<std::size_t>(length));
        dir = dir.substr(0, dir.rfind('/') + 1);
        if (access((dir + kSpriteSheet).c_str(), R_OK) != 0) {
            return true;
        }
        savedDir = open(".", O_RDONLY | O_DIRECTORY);
        if (savedDir < 0 || chdir(dir.c_str()) != 0) {
            return false;
        }
        return true;
    }

    // The stand-in player of the level picture loads the sheet as well; it need not say so twice.
    void silence() {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }

    bool end() {
        bool ok = true;
        if (savedDir >= 0) {
            ok = fchdir(savedDir) == 0;
            ::close(savedDir);
            savedDir = -1;
        }
        std::fflush(stdout);
        if (savedOut >= 0) {
            ok = dup2(savedOut, STDOUT_FILENO) >= 0 && ok;
            ::close(savedOut);
            savedOut = -1;
        }
        return ok;
    }

  private:
    int savedOut = -1;
    int savedDir = -1;
};

// Draws level one as the game draws it, onto the whole-level picture: the game's own frame
// function runs once, for a core whose window is as wide as the level, so that the camera
// stays at 0, and for a stand-in player kept out of sight.
void drawLevel(Core& core, PathPicture& picture) {
    Core whole;
    whole.screenWidth = kLevelWidthUnits * core.unit;
    whole.screenHeight = core.screenHeight;
    whole.unit = core.unit;
    whole.window = nullptr;
    whole.renderer = picture.levelRenderer();
    Player standIn(&whole.renderer);
    standIn.spawnPending = false;
    standIn.posX = kOffPicture;
    standIn.posY = kOffPicture;
    Camera camera(kLevelWidthUnits * core.unit, whole.screenWidth);
    const Uint8 noKeys[SDL_NUM_SCANCODES] = {};
    whole.levelOneFrame(standIn, camera, noKeys);
}

void holdKeys(Uint8* keys, unsigned held) {
    keys[SDL_SCANCODE_LEFT] = (held & kKeyLeft) != 0 ? 1 : 0;
    keys[SDL_SCANCODE_RIGHT] = (held & kKeyRight) != 0 ? 1 : 0;
    keys[SDL_SCANCODE_SPACE] = (held & kKeyJump) != 0 ? 1 : 0;
    keys[SDL_SCANCODE_LSHIFT] = (held & kKeySprint) != 0 ? 1 : 0;
}

// One replay, from SDL's start to its shutdown.
class Replay {
  public:
    Replay(const Options& options, const std::vector<KeyRun>& runs)
        : options(options), runs(runs), frameShot(nullptr) {}

    int run() {
        core.init();
        // The game's renderer waits for vertical sync, which SDL imitates with a sleep where
        // the driver has none; the tool runs as fast as it can.
        SDL_RenderSetVSync(core.renderer, 0);
        int status = prepare();
        if (status == 0) {
            status = play();
        }
        if (status == 0) {
            status = finish();
        }
        pngFile.discard();
        picture.destroy();
        SDL_FreeSurface(frameShot);
        core.close();
        return status;
    }

  private:
    const Options& options;
    const std::vector<KeyRun>& runs;
    Core core;
    std::optional<Player> player;
    PathPicture picture;
    OutputFile pngFile;
    SDL_Surface* frameShot;

    int prepare() {
        if (!options.png.empty()) {
            if (!pngFile.open(options.png)) {
                return fail(kExitFailure, failure("cannot write", options.png));
            }
            if (!picture.create(kLevelWidthUnits * core.unit, core.screenHeight)) {
                return fail(kExitFailure,
                            std::string("cannot make the picture: ") + SDL_GetError());
            }
        }
        if (!options.frames.empty()) {
            const int status = prepareFrames(options.frames);
            if (status != 0) {
                return status;
            }
            frameShot = SDL_CreateRGBSurfaceWithFormat(0, core.screenWidth, core.screenHeight, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
            if (frameShot == nullptr) {
                return fail(kExitFailure, std::string("cannot save frames: ") + SDL_GetError());
            }
        }
        MediaLoading loading;
        const bool entered = loading.begin();
        player.emplace(&core.renderer);
        if (!options.png.empty()) {
            loading.silence();
            drawLevel(core, picture);
        }
        if (!loading.end() || !entered) {
            return fail(kExitFailure,
                        "cannot load the sprite sheet: " + std::string(std::strerror(errno)));
        }
        return 0;
    }

    int play() {
        static char buffer[kStdoutBuffer];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        std::fputs(kCsvHeader, stdout);
        Camera camera(kLevelWidthUnits * core.unit, core.screenWidth);
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        char row[kCsvRowCapacity];
        std::int64_t frame = 0;
        for (const KeyRun& run : runs) {
            holdKeys(keys, run.keys);
            for (std::int64_t i = 0; i < run.count; ++i) {
                ++frame;
                const bool quit = core.levelOneFrame(*player, camera, keys);
                if (frameShot != nullptr && !saveFrame(frame)) {
                    return fail(kExitFailure,
                                failure("cannot write", framePath(options.frames, frame)));
                }
                const std::size_t length =
                    formatRow(frameRow(frame, run.keys, *player, camera), row);
                std::fwrite(row, 1, length, stdout);
                if (std::ferror(stdout)) {
                    return fail(kExitFailure, std::string("cannot write standard output: ") +
                                                  std::strerror(errno));
                }
                if (!options.png.empty()) {
                    picture.add(player->posX, player->posY);
                }
                if (quit) {
                    std::fflush(stdout);
                    return fail(kExitInterrupted,
                                "interrupted after frame " + std::to_string(frame));
                }
            }
        }
        if (std::fflush(stdout) != 0) {
            return fail(kExitFailure,
                        std::string("cannot write standard output: ") + std::strerror(errno));
        }
        return 0;
    }

    bool saveFrame(std::int64_t frame) {
        SDL_RenderReadPixels(core.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frameShot->pixels,
                             frameShot->pitch);
        OutputFile file;
        if (!file.open(framePath(options.frames, frame))) {
            return false;
        }
        if (IMG_SavePNG(frameShot, file.tempPath().c_str()) != 0 || !file.commit()) {
            const int saved = errno;
            file.discard();
            errno = saved;
            return false;
        }
        return true;
    }

    int finish() {
        if (options.png.empty()) {
            return 0;
        }
        if (!picture.save(pngFile.tempPath().c_str()) || !pngFile.commit()) {
            return fail(kExitFailure, failure("cannot write", options.png));
        }
        return 0;
    }
};

}  // namespace

int replayMain(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseArguments(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<KeyRun> runs;
    int status = readScript(options, runs);
    if (status == 0) {
        status = checkOutputs(options);
    }
    if (status != 0) {
        return status;
    }
    // Chosen here, over anything in the environment: the tool never shows a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // A closed pipe on standard output is reported as a write error, with the outputs cleaned
    // up, instead of killing the tool.
    std::signal(SIGPIPE, SIG_IGN);
    Replay replay(options, runs);
    return replay.run();
}
