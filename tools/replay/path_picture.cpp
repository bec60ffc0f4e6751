#include "replay/path_picture.h"

#include "block.h"
#include "common/output_file.h"
#include "common/pixel_font.h"
#include "common/png_file.h"
#include "constants.h"
#include "level.h"
#include "powerup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

constexpr int kOutlineEvery = 10;           // frames between two outlines
constexpr std::size_t kRecentSlots = 4096;  // lines and outlines remembered, each
constexpr SDL_Color kOutlineColour = {255, 255, 255, 255};

namespace {

// One boundary of Liang-Barsky: narrows [t0, t1] to the part inside p·t <= q.
bool narrow(double p, double q, double& t0, double& t1) {
    if (p == 0.0) {
        return q >= 0.0;
    }
    const double t = q / p;
    if (p < 0.0) {
        if (t > t1) {
            return false;
        }
        if (t > t0) {
            t0 = t;
        }
    } else {
        if (t < t0) {
            return false;
        }
        if (t < t1) {
            t1 = t;
        }
    }
    return true;
}

}  // namespace

bool clipSegment(int width, int height, int& x0, int& y0, int& x1, int& y1) {
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    const double maxX = width - 1;
    const double maxY = height - 1;
    double t0 = 0.0;
    double t1 = 1.0;
    if (!narrow(-dx, x0, t0, t1) || !narrow(dx, maxX - x0, t0, t1) || !narrow(-dy, y0, t0, t1) ||
        !narrow(dy, maxY - y0, t0, t1)) {
        return false;
    }
    const double startX = x0;
    const double startY = y0;
    if (t1 < 1.0) {
        x1 = static_cast<int>(std::lround(startX + t1 * dx));
        y1 = static_cast<int>(std::lround(startY + t1 * dy));
    }
    if (t0 > 0.0) {
        x0 = static_cast<int>(std::lround(startX + t0 * dx));
        y0 = static_cast<int>(std::lround(startY + t0 * dy));
    }
    return true;
}

PathPicture::Recent::Recent() : slots(kRecentSlots) {
    clear();
}

bool PathPicture::Recent::seen(const Drawn& drawn) {
    std::uint64_t hash = static_cast<std::uint32_t>(drawn.x0);
    for (const int corner : {drawn.y0, drawn.x1, drawn.y1}) {
        hash = (hash ^ static_cast<std::uint32_t>(corner)) * 0x9E3779B97F4A7C15u;
    }
    Drawn& slot = slots[(hash >> 32) % kRecentSlots];
    if (slot == drawn) {
        return true;
    }
    slot = drawn;
    return false;
}

void PathPicture::Recent::clear() {
    // No line or outline drawn has a corner at INT_MIN.
    std::fill(slots.begin(), slots.end(), Drawn{INT_MIN, INT_MIN, INT_MIN, INT_MIN});
}

PathPicture::PathPicture()
    : level(nullptr),
      levelDrawer(nullptr),
      line(nullptr),
      lineDrawer(nullptr),
      width(0),
      height(0),
      left(0),
      points(0),
      lastX(0),
      lastY(0),
      outlines(true) {}

bool PathPicture::create(int width, int height, int left) {
    this->width = width;
    this->height = height;
    this->left = left;
    level = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // The path has a layer of its own, laid over the level last, so that no outline drawn
    // later covers a point of the path.
    line = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (level == nullptr || line == nullptr) {
        return false;
    }
    levelDrawer = SDL_CreateSoftwareRenderer(level);
    lineDrawer = SDL_CreateSoftwareRenderer(line);
    if (levelDrawer == nullptr || lineDrawer == nullptr) {
        return false;
    }
    SDL_FillRect(line, nullptr, SDL_MapRGB(line->format, 0, 0, 0));
    SDL_SetColorKey(line, SDL_TRUE, SDL_MapRGB(line->format, 0, 0, 0));
    SDL_SetRenderDrawColor(lineDrawer, kMainPathColour.r, kMainPathColour.g, kMainPathColour.b,
                           kMainPathColour.a);
    return true;
}

void PathPicture::startPath(SDL_Color colour, bool withOutlines) {
    SDL_SetRenderDrawColor(lineDrawer, colour.r, colour.g, colour.b, colour.a);
    outlines = withOutlines;
    points = 0;
    // A line of the new colour must be drawn even where one of the old was.
    recentLines.clear();
    recentOutlines.clear();
}

void PathPicture::drawLevel(const Level& level) {
    SDL_SetRenderDrawColor(levelDrawer, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(levelDrawer);
    // The picture is not scrolled: every object is drawn as the camera at its left edge would
    // draw it, the power-up too.
    for (const Level::Object& object : level.objects()) {
        if (object.kind == kSolidBlock) {
            Block::draw(levelDrawer, object.rect, left);
        } else {
            Powerup::draw(levelDrawer, object.rect, left);
        }
    }
}

void PathPicture::add(int worldX, int y) {
    // In the picture's own pixels; a path far off a long level saturates rather than wraps.
    const int x =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{worldX} - left, INT_MIN, INT_MAX));
    if (outlines && points % kOutlineEvery == 0) {
        outline(x, y);
    }
    int x0 = points == 0 ? x : lastX;
    int y0 = points == 0 ? y : lastY;
    int x1 = x;
    int y1 = y;
    // A player standing still adds nothing new.
    if (points == 0 || x0 != x1 || y0 != y1) {
        if (clipSegment(width, height, x0, y0, x1, y1) &&
            !recentLines.seen(Drawn{x0, y0, x1, y1})) {
            SDL_RenderDrawLine(lineDrawer, x0, y0, x1, y1);
        }
    }
    lastX = x;
    lastY = y;
    ++points;
}

namespace {

constexpr int kGlyphScale = 3;  // screen pixels per pixel of the font
constexpr SDL_Color kLabelColour = {255, 255, 255, 255};

}  // namespace

void PathPicture::label(int x, int y, const std::string& text) {
    SDL_SetRenderDrawColor(lineDrawer, kLabelColour.r, kLabelColour.g, kLabelColour.b,
                           kLabelColour.a);
    drawPixelText(lineDrawer, x - left, y, text, kGlyphScale);
}

void PathPicture::outline(int x, int y) {
    // Far outside the picture an outline is not seen, and its corners would not fit an int.
    if (x <= -kPlayerSize || y <= -kPlayerSize || x >= width || y >= height) {
        return;
    }
    if (recentOutlines.seen(Drawn{x, y, x + kPlayerSize, y + kPlayerSize})) {
        return;
    }
    const SDL_Rect box{x, y, kPlayerSize, kPlayerSize};
    SDL_SetRenderDrawColor(levelDrawer, kOutlineColour.r, kOutlineColour.g, kOutlineColour.b,
                           kOutlineColour.a);
    SDL_RenderDrawRect(levelDrawer, &box);
}

bool PathPicture::save(OutputFile& file, std::string& reason) {
    if (outlines && points > 0) {
        outline(lastX, lastY);
    }
    SDL_RenderPresent(levelDrawer);
    SDL_RenderPresent(lineDrawer);
    if (SDL_BlitSurface(line, nullptr, level, nullptr) != 0) {
        reason = SDL_GetError();
        return false;
    }
    return savePng(level, file, reason);
}

void PathPicture::destroy() {
    if (lineDrawer != nullptr) {
        SDL_DestroyRenderer(lineDrawer);
    }
    if (levelDrawer != nullptr) {
        SDL_DestroyRenderer(levelDrawer);
    }
    SDL_FreeSurface(line);
    SDL_FreeSurface(level);
    lineDrawer = nullptr;
    levelDrawer = nullptr;
    line = nullptr;
    level = nullptr;
}
