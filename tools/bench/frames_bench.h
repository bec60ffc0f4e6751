#pragma once

#include <string>
#include <vector>

constexpr const char* kFramesBefore = "frames, as saved before";
constexpr const char* kFramesThreads = "frames, 9 threads";
constexpr int kFramesEncoders = 8;  // the threads beside the drawing one, as --threads 9 has

// Registers --frames' frame as it was saved before (drawn, read back and encoded by SDL_image
// at its default level, on one thread) and as it is saved now (encoded at zlib's fastest level
// on 8 threads beside the drawing one); appends their names to `order`.
void registerFramesBenchmarks(std::vector<std::string>& order);
