#pragma once

// Levels written as Tiled maps, in the form readLevelFile reads back as the same level: one
// object layer holding the blocks and the power-ups in the level's order, then the spawn point.

#include <string>

class BufferedOutput;
class Level;

// Whether the level can be written so that it reads back: at most kMaxLevelEntries objects,
// blocks of at least a pixel each way, every edge and size within kMaxLevelCoordinate. When it
// cannot, `error` says which object is out of bounds and how.
bool levelFitsFile(const Level& level, std::string& error);

// Writes the map's text; false when the output has failed.
bool writeLevelText(const Level& level, BufferedOutput& out);

// Writes the level to `path` all or nothing (see writeOutputFile); on failure `error` says
// which file and why, or what in the level cannot be written.
bool saveLevelFile(const Level& level, const std::string& path, std::string& error);
