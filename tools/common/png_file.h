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

// Encodes `width` x `height` opaque pixels (ARGB8888, rows `pitch` bytes apart) as an RGB PNG
// with zlib's fastest level and no row filter, and writes it all or nothing to `path`: for the
// many frames of --frames, eight times as fast as savePng, its files about twice as large. The
// pixels read back the same. Safe to call from several threads at once.
bool saveFastPng(const void* pixels, int width, int height, int pitch, const std::string& path,
                 std::string& reason);
