#include "script.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr char kNoKeys = '-';
constexpr char kComment = '#';

struct KeyLetter {
    char letter;
    unsigned bit;
};
constexpr KeyLetter kKeyLetters[] = {
    {'L', kKeyLeft}, {'R', kKeyRight}, {'J', kKeyJump}, {'S', kKeySprint}};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(text.substr(start, i - start));
        }
    }
    return fields;
}

bool allDigits(const std::string& text) {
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

unsigned keyBit(char c) {
    for (const KeyLetter& key : kKeyLetters) {
        if (key.letter == c) {
            return key.bit;
        }
    }
    return 0;
}

// Whether a lone field reads as keys, so that the line lacks its count rather than has a bad one.
bool looksLikeKeys(const std::string& text) {
    if (text == std::string(1, kNoKeys)) {
        return true;
    }
    for (const char c : text) {
        if (keyBit(c) == 0) {
            return false;
        }
    }
    return true;
}

std::string quoted(char c) {
    if (std::isprint(static_cast<unsigned char>(c))) {
        return std::string("'") + c + "'";
    }
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned char>(c));
    return text;
}

bool parseCount(const std::string& field, std::int64_t& count, std::string& message) {
    if (!allDigits(field)) {
        if (field.size() > 1 && field[0] == '-' && allDigits(field.substr(1))) {
            message = "negative count " + field;
        } else {
            message = "count '" + field + "' is not a whole number";
        }
        return false;
    }
    // Digits beyond the limit are not accumulated, so no count can overflow.
    std::int64_t value = 0;
    for (const char c : field) {
        value = value * 10 + (c - '0');
        if (value > kMaxRunFrames) {
            message = "count " + field + " is more than 100000000";
            return false;
        }
    }
    if (value == 0) {
        message = "count must be at least 1";
        return false;
    }
    count = value;
    return true;
}

bool parseKeys(const std::string& field, unsigned& keys, std::string& message) {
    keys = 0;
    if (field == std::string(1, kNoKeys)) {
        return true;
    }
    for (const char c : field) {
        if (c == kNoKeys) {
            message = "'-' (no key) cannot be combined with keys";
            return false;
        }
        const unsigned bit = keyBit(c);
        if (bit == 0) {
            message = "unknown key " + quoted(c) + " (keys are L, R, J, S, or - for none)";
            return false;
        }
        if ((keys & bit) != 0) {
            message = "key " + quoted(c) + " given twice";
            return false;
        }
        keys |= bit;
    }
    return true;
}

}  // namespace

LineKind parseLine(const std::string& line, KeyRun& run, std::string& message) {
    std::string text = line.substr(0, line.find(kComment));
    // A script saved with CRLF line ends reads the same.
    if (!text.empty() && text.back() == '\r' && text.size() == line.size()) {
        text.pop_back();
    }
    const std::vector<std::string> fields = splitFields(text);
    if (fields.empty()) {
        return LineKind::kBlank;
    }
    if (fields.size() == 1) {
        if (allDigits(fields[0])) {
            message = "missing keys after the count";
        } else if (looksLikeKeys(fields[0])) {
            message = "missing count before the keys '" + fields[0] + "'";
        } else {
            parseCount(fields[0], run.count, message);
        }
        return LineKind::kBad;
    }
    if (fields.size() > 2) {
        message = "unexpected '" + fields[2] + "' after the keys";
        return LineKind::kBad;
    }
    if (!parseCount(fields[0], run.count, message) || !parseKeys(fields[1], run.keys, message)) {
        return LineKind::kBad;
    }
    return LineKind::kRun;
}

bool parseScript(std::istream& in, std::vector<KeyRun>& runs, ScriptError& error) {
    std::string line;
    std::int64_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        KeyRun run{};
        std::string message;
        const LineKind kind = parseLine(line, run, message);
        if (kind == LineKind::kBad) {
            error = ScriptError{number, message};
            return false;
        }
        if (kind == LineKind::kRun) {
            runs.push_back(run);
        }
    }
    return true;
}

std::string keyNames(unsigned keys) {
    std::string names;
    for (const KeyLetter& key : kKeyLetters) {
        if ((keys & key.bit) != 0) {
            names += key.letter;
        }
    }
    return names.empty() ? std::string(1, kNoKeys) : names;
}
