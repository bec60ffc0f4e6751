#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest line of a script or a stored trace, its line end aside. A longer one is a bad
// line, and reading stops at it: an endless input without line ends is refused, not read
// until memory runs out.
constexpr std::size_t kMaxLineBytes = 4096;  // bytes
constexpr std::size_t kNoLineBound = 0;      // a file whose lines may be of any length
constexpr std::size_t kNoByteBound = static_cast<std::size_t>(-1);  // a file of any size

// UTF-8's byte-order mark, which a script may start with and a stored trace never does.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The argument that names standard input where a tool reads a file, and standard output where
// it writes one.
constexpr const char* kStandardStreamArgument = "-";

// Whether the descriptor is open: a closed standard stream would be taken by the next file
// opened.
bool isOpen(int fd);
// Reads everything from the descriptor, or, with a line bound, up to the first line longer than
// it (then `text` ends inside that line, so that a parser finds it), or, with a byte bound, until
// `text` holds more bytes than that (an endless device is refused, not read until memory runs
// out). Resumes after signals, but gives up waiting for input once a stop is requested (errno
// EINTR). False with errno set.
bool readAll(int fd, std::string& text, std::size_t lineBound = kNoLineBound,
             std::size_t byteBound = kNoByteBound);
// Opens the file to read, or a copy of standard input's descriptor for "-", as the shell's < would:
// a FIFO waits for a writer, but gives up once a stop is requested (errno EINTR), where a blocking
// open would be resumed after every stop signal. The descriptor, or -1 with errno set.
int openInputFile(const std::string& path);
// The same as readAll for the file; false with errno set (EISDIR for a folder, as read reports
// it).
bool readWholeFile(const std::string& path, std::string& text, std::size_t lineBound = kNoLineBound,
                   std::size_t byteBound = kNoByteBound);
