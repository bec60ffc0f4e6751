#pragma once

// Levels drawn in Tiled: its JSON map format (.tmj, .json), orthogonal and finite, read into a
// Level. Object layers give blocks (rectangles of type or class "block"), power-ups ("powerup")
// and the spawn point ("spawn"); tile layers give a block of one tile for every non-zero tile,
// or one block for each horizontal run with the layer's boolean property "merge" set.

#include "common/failure.h"
#include "level.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The types of the objects a level is made of (Tiled 1.8 and 1.10 on; the class in 1.9).
constexpr const char* kBlockClass = "block";
constexpr const char* kPowerupClass = "powerup";
constexpr const char* kSpawnClass = "spawn";

constexpr std::size_t kMaxLevelEntries = 1000000;  // objects and tiles in one file, together
// Bytes in one file: room for a million objects as Tiled writes them, read whole into memory.
constexpr std::size_t kMaxLevelBytes = std::size_t{256} << 20;
// Layers within layers: a layer may sit inside at most this many groups, less one. What a
// reader holds for each open layer, and the paths its messages give, stay small.
constexpr std::size_t kMaxLayerDepth = 100;
// Pixels: every edge of every object and the level's width lie within this of 0, so that a
// player touching any object stays well inside the 2^24 in which a float holds every whole
// number, and no sum of edges overflows.
constexpr int kMaxLevelCoordinate = 1 << 23;

// Reads the map in the file `path`. On failure the message starts with the file's name, and
// the status is kExitFailure for a file that cannot be read, kExitBadInput for one that is not
// a map this game plays.
std::optional<Level> readLevelFile(const std::string& path, Failure& failure);

// The level a tool's --level names: none for level one when `path` is empty, else the map in
// the file. False, with the failure, for a file that cannot be read or is not a map.
bool readLevelOption(const std::string& path, std::optional<Level>& level, Failure& failure);

// What the tools call the built-in level.
constexpr const char* kLevelOneName = "level one";

// The name a tool shows for the level: the file's name, or kLevelOneName.
std::string levelName(const std::string& path);

// Reads a map held in memory; on failure `error` says what is wrong and where, starting with
// the JSON path of the value (`layers[2].objects[7].width: missing`) or, for bad JSON, the line
// and column.
std::optional<Level> parseLevelText(std::string_view text, std::string& error);
