#pragma once

#include "common/ghost_colour.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class Level;
class OutputFile;

// Pixels: a level up to this wide is drawn whole; of a wider one the picture shows the span
// the paths cover, with a margin each side, and at most this much of it.
constexpr int kMaxPictureWidth = 16384;
constexpr int kPictureMargin = 320;

constexpr SDL_Color kMainPathColour = {255, 0, 0, 255};  // the script's path: red

// Clips the segment to the pixels of a width × height picture. Returns false when no part of it
// lies inside; an end inside the picture is kept as it is.
bool clipSegment(int width, int height, int& x0, int& y0, int& x1, int& y1);

// The level, unscrolled, with the player's path drawn into it frame by frame, so that its
// memory does not grow with the length of the run. The picture's left edge is the world's x
// `left`.
class PathPicture {
  public:
    PathPicture();
    // Makes the picture; false when SDL cannot.
    bool create(int width, int height, int left = 0);
    // Draws the level's objects as the game draws them, under the path.
    void drawLevel(const Level& level);
    // Starts a new path in `colour`, drawn over the ones before it, with the player's outline
    // every few frames and at its end or without.
    void startPath(SDL_Color colour, bool outlines);
    // Adds one frame's position: the top-left corner of the player's rectangle.
    void add(int x, int y);
    // Writes `text` (digits and '-') in white over everything, its top-left corner at world
    // (x, y), in a small pixel font.
    void label(int x, int y, const std::string& text);
    // Draws the last frame's outline and writes the picture as PNG into the open file, which
    // it commits; on failure `reason` says why.
    bool save(OutputFile& file, std::string& reason);
    void destroy();

  private:
    // A line or an outline as drawn: its corners, in the picture's pixels and in the order
    // drawn.
    struct Drawn {
        int x0, y0, x1, y1;
        bool operator==(const Drawn& other) const {
            return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
        }
    };
    // What was drawn lately, by a hash of its corners. Drawing it again would change no pixel
    // (a path is one opaque colour on a layer of its own, an outline opaque white), and a
    // player who jumps on the spot or runs against a wall retraces a few of them for ever.
    class Recent {
      public:
        Recent();
        // Whether `drawn` was drawn lately; notes it if not.
        bool seen(const Drawn& drawn);
        void clear();

      private:
        std::vector<Drawn> slots;
    };

    SDL_Surface* level;
    SDL_Renderer* levelDrawer;
    SDL_Surface* line;
    SDL_Renderer* lineDrawer;
    int width;
    int height;
    int left;
    std::int64_t points;
    int lastX;
    int lastY;
    bool outlines;
    Recent recentLines;
    Recent recentOutlines;

    void outline(int x, int y);
};
