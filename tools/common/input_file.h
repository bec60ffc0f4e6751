#pragma once

#include <string>

// Whether the descriptor is open: a closed standard stream would be taken by the next file
// opened.
bool isOpen(int fd);
// Reads everything from the descriptor, resuming after signals; false with errno set.
bool readAll(int fd, std::string& text);
// Reads the whole file; false with errno set (EISDIR for a folder, as read reports it).
bool readWholeFile(const std::string& path, std::string& text);
