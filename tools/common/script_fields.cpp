// A script line's fields: split without a heap allocation, and read as a count or as keys.
#include "common/script_fields.h"

#include "common/goal.h"
#include "common/input_file.h"
#include "common/key_state.h"
#include "common/message.h"
#include "motion.h"

#include <algorithm>
#include <array>

namespace script_fields {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

unsigned keyBit(char c) {
    for (const GameKey& key : kGameKeys) {
        if (key.letter == c) {
            return key.bit;
        }
    }
    return 0;
}

}  // namespace

Fields splitFields(std::string_view text) {
    Fields fields;
    std::size_t i = 0;
    while (i < text.size() && fields.count < kFieldsKept) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            fields.field[fields.count++] = text.substr(start, i - start);
        }
    }
    return fields;
}

// Whether one UTF-8 character is a control character: C0, DEL or C1.
bool isControl(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    return byte(0) < 0x20 || byte(0) == 0x7F ||
           (character.size() == 2 && byte(0) == 0xC2 && byte(1) < 0xA0);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool allDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Whether a lone field reads as keys, so that the line lacks its count rather than has a bad one.
bool looksLikeKeys(std::string_view text) {
    if (text == std::string_view(&kNoKeys, 1)) {
        return true;
    }
    for (const char c : text) {
        if (keyBit(c) == 0) {
            return false;
        }
    }
    return true;
}

bool parseCount(std::string_view field, std::int32_t& count, std::string& message) {
    if (!allDigits(field)) {
        if (field.size() > 1 && field[0] == '-' && allDigits(field.substr(1))) {
            message = "negative count " + echoed(field, kFieldEchoLimit);
        } else {
            message = "count " + inQuotes(field, kFieldEchoLimit) + " is not a whole number";
        }
        return false;
    }
    // Digits beyond the limit are not accumulated, so no count can overflow.
    std::int64_t value = 0;
    for (const char c : field) {
        value = value * 10 + (c - '0');
        if (value > kMaxRunFrames) {
            message = "count " + echoed(field, kFieldEchoLimit) + " is more than 100000000";
            return false;
        }
    }
    if (value == 0) {
        message = "count must be at least 1";
        return false;
    }
    count = static_cast<std::int32_t>(value);
    return true;
}

bool parseKeys(std::string_view field, std::uint8_t& keys, std::string& message) {
    keys = 0;
    if (field == std::string_view(&kNoKeys, 1)) {
        return true;
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == kNoKeys) {
            message = field.find_first_not_of(kNoKeys) == std::string_view::npos
                          ? "'-' (no key) given more than once"
                          : "'-' (no key) cannot be combined with keys";
            return false;
        }
        const unsigned bit = keyBit(c);
        if (bit == 0) {
            // The whole character, when it is one, so that a letter from another script reads.
            const std::size_t length = utf8Length(field, i);
            message = "unknown key " + inQuotes(field.substr(i, length == 0 ? 1 : length)) +
                      " (keys are L, R, J, S, or - for none)";
            return false;
        }
        if ((keys & bit) != 0) {
            message = "key " + inQuotes(field.substr(i, 1)) + " given twice";
            return false;
        }
        keys = static_cast<std::uint8_t>(keys | bit);
    }
    return true;
}

}  // namespace script_fields
