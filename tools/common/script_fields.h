// A script line's fields and their values, shared by the script's parser (script.cpp) and its
// field readers (script_fields.cpp) only; not part of the tools library's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace script_fields {

constexpr char kNoKeys = '-';
constexpr std::size_t kFieldsKept = 4;  // enough to tell the longest line from one too long

// A line's first fields, without a heap allocation per line.
struct Fields {
    std::string_view field[kFieldsKept];
    std::size_t count = 0;  // at most kFieldsKept

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::string_view operator[](std::size_t i) const { return field[i]; }
};

Fields splitFields(std::string_view text);
// Whether one UTF-8 character is a control character: C0, DEL or C1.
bool isControl(std::string_view character);
std::string_view trimmed(std::string_view text);
bool allDigits(std::string_view text);
// Whether a lone field reads as keys, so that the line lacks its count rather than has a bad one.
bool looksLikeKeys(std::string_view text);
bool parseCount(std::string_view field, std::int32_t& count, std::string& message);
bool parseKeys(std::string_view field, std::uint8_t& keys, std::string& message);

}  // namespace script_fields
