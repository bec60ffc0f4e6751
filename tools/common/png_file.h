#pragma once

#include <SDL.h>

#include <string>

class OutputFile;

// Encodes the surface as PNG in memory and writes it into the open file, then commits it, so
// that a failed write, close or rename is seen and no incomplete file is left. On failure
// `reason` says why: the system's reason, or the encoder's.
bool savePng(SDL_Surface* surface, OutputFile& file, std::string& reason);
// The same into a file opened here at `path`.
bool savePng(SDL_Surface* surface, const std::string& path, std::string& reason);
