#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kFieldEchoLimit = 40;  // characters of a script field echoed in a message
constexpr std::size_t kNoEchoLimit = static_cast<std::size_t>(-1);

// Text from outside (a script field, a path, an argument) made safe to print: every control
// character and every byte that is not valid UTF-8 becomes an escape (\0, \x1b), a backslash
// becomes \\, and text longer than `limit` characters is cut with an ellipsis.
std::string echoed(std::string_view text, std::size_t limit = kNoEchoLimit);

// The same between single quotes.
std::string inQuotes(std::string_view text, std::size_t limit = kNoEchoLimit);

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when there is none.
std::size_t utf8Length(std::string_view text, std::size_t at);
