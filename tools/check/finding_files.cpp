#include "check/finding_files.h"

#include "common/file_identity.h"
#include "common/message.h"
#include "common/output_file.h"
#include "constants.h"
#include "motion.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

constexpr int kPathFramesDrawn = 40;   // frames of the path before the break in a picture
constexpr int kPictureMargin = 24;     // world pixels around what a picture shows
constexpr int kLeastViewWidth = 160;   // world pixels
constexpr double kPictureWidth = 640;  // pixels, most: a picture fits the game's window
constexpr double kPictureHeight = 480;
constexpr double kMostScale = 8;      // picture pixels per world pixel
constexpr mode_t kFolderMode = 0777;  // the umask applies

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// An SVG rectangle of a world rectangle in the view.
std::string rectangle(const SDL_Rect& world, const SDL_Rect& view, double scale,
                      const std::string& style) {
    const int left = std::max(world.x, view.x);
    const int top = std::max(world.y, view.y);
    const long long right =
        std::min<long long>(std::int64_t{world.x} + world.w, std::int64_t{view.x} + view.w);
    const long long bottom =
        std::min<long long>(std::int64_t{world.y} + world.h, std::int64_t{view.y} + view.h);
    if (right <= left || bottom <= top) {
        return {};
    }
    return "<rect x=\"" + number((left - view.x) * scale) + "\" y=\"" +
           number((top - view.y) * scale) + "\" width=\"" + number((right - left) * scale) +
           "\" height=\"" + number((bottom - top) * scale) + "\" " + style + "/>\n";
}

SDL_Rect playerAt(int x, int y) {
    return SDL_Rect{x, y, kPlayerSize, kPlayerSize};
}

void include(SDL_Rect& box, const SDL_Rect& r) {
    const int right = std::max(box.x + box.w, r.x + r.w);
    const int bottom = std::max(box.y + box.h, r.y + r.h);
    box.x = std::min(box.x, r.x);
    box.y = std::min(box.y, r.y);
    box.w = right - box.x;
    box.h = bottom - box.y;
}

bool isFindingName(const std::string& name, unsigned properties) {
    for (int p = 0; p < kPropertyCount; ++p) {
        if ((properties & (1u << p)) == 0) {
            continue;
        }
        const std::string prefix = std::string(propertyName(static_cast<Property>(p))) + "-";
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::size_t at = prefix.size();
        const std::size_t digits = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9') {
            ++at;
        }
        const std::string rest = name.substr(at);
        if (at > digits && (rest == ".script" || rest == ".svg")) {
            return true;
        }
    }
    return false;
}

// The files earlier checks left for these properties.
bool staleFindings(const std::string& dir, unsigned properties, std::vector<std::string>& stale) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(dir.c_str()), closedir);
    if (!folder) {
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(folder.get())) {
        if (isFindingName(entry->d_name, properties)) {
            stale.push_back(dir + "/" + entry->d_name);
        }
    }
    return errno == 0;
}

}  // namespace

std::string setLines(const std::vector<KeyRun>& sets) {
    std::string text;
    MotionParams params;
    for (const KeyRun& set : sets) {
        applySet(set, params);
        text += "set " + std::string(set.param()->name) + " " +
                motionParamText(params, *set.param()) + "\n";
    }
    return text;
}

std::string findingScript(Property property, const Finding& finding, const FindingSource& source,
                          const CheckLevel& level) {
    const std::int64_t frames = framesOf(finding.holds);
    std::string text = "# platform-check: " + std::string(propertyName(property)) +
                       " breaks at frame " + std::to_string(frames) + ", the last, on " +
                       source.level + "\n";
    text += "# " + echoed(finding.at.at.what) + "\n";
    const std::string levelOption =
        source.levelFile.empty() ? "" : " --level " + echoed(source.levelFile);
    text += "# found with --seed " + std::to_string(source.seed) + "; platform-replay" +
            levelOption + " plays it to that frame,\n# platform-lab" + levelOption +
            " with this script opens it paused there with the objects outlined\n";
    text += setLines(source.sets);
    // The mark names the breaking frame, the last, as the lab's markers do, and the block the
    // lab outlines there.
    text += holdLines(finding.holds) + "mark " + std::string(propertyName(property)) + " breaks";
    const int block = finding.at.at.block;
    if (block >= 0 && static_cast<std::size_t>(block) < level.blocks.size()) {
        text += " at block " + std::to_string(level.blocks[static_cast<std::size_t>(block)].number);
    }
    return text + "\n";
}

std::string findingPicture(const Finding& finding, const CheckLevel& level) {
    const FrameFacts& last = finding.at.last;
    const std::vector<SDL_Point>& path = finding.at.path;
    SDL_Rect view = playerAt(last.posX, last.posY);
    include(view, playerAt(last.prevX, last.prevY));
    const std::size_t firstDrawn =
        path.size() > kPathFramesDrawn ? path.size() - kPathFramesDrawn : 0;
    for (std::size_t i = firstDrawn; i < path.size(); ++i) {
        include(view, playerAt(path[i].x, path[i].y));
    }
    view.x -= kPictureMargin;
    view.y -= kPictureMargin;
    view.w += 2 * kPictureMargin;
    view.h += 2 * kPictureMargin;
    // The window's shape, about the same middle, and never less than a quarter of the window.
    const int wide = std::max({view.w, view.h * 4 / 3, kLeastViewWidth});
    const int tall = wide * 3 / 4;
    view.x -= (wide - view.w) / 2;
    view.y -= (tall - view.h) / 2;
    view.w = wide;
    view.h = tall;
    const double scale = std::min({kMostScale, kPictureWidth / view.w, kPictureHeight / view.h});

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      number(view.w * scale) + "\" height=\"" + number(view.h * scale) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"rgb(0,0,100)\"/>\n";
    for (std::size_t i = 0; i < level.blocks.size(); ++i) {
        const bool concerned = static_cast<int>(i) == finding.at.at.block;
        svg += rectangle(level.blocks[i].rect, view, scale,
                         concerned ? "fill=\"rgb(0,255,0)\" stroke=\"rgb(255,255,0)\" "
                                     "stroke-width=\"3\""
                                   : "fill=\"rgb(0,255,0)\"");
    }
    std::string points;
    for (std::size_t i = firstDrawn; i < path.size(); ++i) {
        points += number((path[i].x + kPlayerSize / 2 - view.x) * scale) + "," +
                  number((path[i].y + kPlayerSize / 2 - view.y) * scale) + " ";
    }
    svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"rgb(255,0,0)\" " +
           "stroke-width=\"2\"/>\n";
    svg += rectangle(playerAt(last.prevX, last.prevY), view, scale,
                     "fill=\"none\" stroke=\"white\" stroke-width=\"2\" stroke-dasharray=\"6 4\"");
    svg += rectangle(playerAt(last.posX, last.posY), view, scale,
                     "fill=\"none\" stroke=\"white\" stroke-width=\"2\"");
    return svg + "</svg>\n";
}

std::string findingPath(const std::string& dir, Property property, int number, const char* ext) {
    return dir + "/" + std::string(propertyName(property)) + "-" + std::to_string(number) + ext;
}

bool makeFindingsFolder(const std::string& dir, bool& made, std::string& error) {
    struct stat info {};
    made = mkdir(dir.c_str(), kFolderMode) == 0;
    if (!made && (errno != EEXIST || stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        if (errno == EEXIST) {
            errno = ENOTDIR;
        }
        error = "cannot write " + inQuotes(dir) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writeFindings(const std::string& dir, const CheckResult& result, unsigned properties,
                   const CheckLevel& level, const FindingSource& source, std::string& error) {
    const auto failed = [&](const std::string& path) {
        error = "cannot write " + inQuotes(path) + ": " + std::strerror(errno);
        return false;
    };
    std::vector<std::string> stale;
    if (!staleFindings(dir, properties, stale)) {
        return failed(dir);
    }
    // An output never replaces an input: the level's file may not be one of the findings.
    FileIdentity levelFile{};
    const bool levelKnown = !source.levelFile.empty() && identifyPath(source.levelFile, levelFile);
    const auto isLevel = [&](const std::string& path) {
        FileIdentity identity{};
        return levelKnown && identifyPath(path, identity) && sameFile(identity, levelFile);
    };
    for (const std::string& path : stale) {
        if (isLevel(path)) {
            error = inQuotes(path) + " is the level's file; an output never replaces an input";
            return false;
        }
    }
    std::vector<std::unique_ptr<OutputFile>> files;
    for (int p = 0; p < kPropertyCount; ++p) {
        const Property property = static_cast<Property>(p);
        const std::vector<Finding>& findings = result.property[p].findings;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const std::pair<const char*, std::string> outputs[] = {
                {".script", findingScript(property, findings[i], source, level)},
                {".svg", findingPicture(findings[i], level)}};
            for (const auto& [ext, text] : outputs) {
                const std::string path = findingPath(dir, property, static_cast<int>(i) + 1, ext);
                if (isLevel(path)) {
                    error =
                        inQuotes(path) + " is the level's file; an output never replaces an input";
                    return false;
                }
                files.push_back(std::make_unique<OutputFile>());
                if (!files.back()->open(path) || !files.back()->write(text.data(), text.size())) {
                    return failed(path);
                }
                stale.erase(std::remove(stale.begin(), stale.end(), path), stale.end());
            }
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->commit()) {
            const int saved = errno;
            for (std::size_t j = 0; j < i; ++j) {
                unlink(files[j]->path().c_str());
            }
            errno = saved;
            return failed(files[i]->path());
        }
    }
    for (const std::string& path : stale) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            return failed(path);
        }
    }
    return true;
}
