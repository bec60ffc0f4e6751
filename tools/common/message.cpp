#include "common/message.h"

#include <cstdio>

constexpr const char* kEllipsis = "\u2026";

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0u) == 0x80u;
}

// The code point of a valid sequence of `length` bytes.
unsigned codePoint(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    unsigned value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    }
    return value;
}

// C0 controls, DEL and the C1 controls, which some terminals act on even inside UTF-8; and the
// characters that show nothing or reorder the text around them (a byte-order mark, a zero-width
// space, the bidirectional controls), which would hide what the message quotes.
bool isShownAsEscape(unsigned point) {
    return point < 0x20u || (point >= 0x7Fu && point < 0xA0u) || point == 0xADu ||
           point == 0x61Cu || point == 0x180Eu || (point >= 0x200Bu && point <= 0x200Fu) ||
           (point >= 0x2028u && point <= 0x202Eu) || (point >= 0x2060u && point <= 0x206Fu) ||
           point == 0xFEFFu || (point >= 0xFFF9u && point <= 0xFFFBu);
}

void appendEscape(std::string& out, unsigned char byte) {
    if (byte == 0) {
        out += "\\0";
        return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

}  // namespace

std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrowed for some leads
    unsigned char high = 0xBF;
    if (lead < 0x80u) {
        return 1;
    } else if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        low = lead == 0xE0u ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xEDu ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        low = lead == 0xF0u ? 0x90 : 0x80;
        high = lead == 0xF4u ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 0;
        }
    }
    return length;
}

std::string echoed(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (characters == limit) {
            out += kEllipsis;
            break;
        }
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            appendEscape(out, static_cast<unsigned char>(text[at]));
            at += 1;
        } else if (isShownAsEscape(codePoint(text, at, length))) {
            for (std::size_t i = 0; i < length; ++i) {
                appendEscape(out, static_cast<unsigned char>(text[at + i]));
            }
            at += length;
        } else {
            if (text[at] == '\\') {
                out += '\\';
            }
            out.append(text.substr(at, length));
            at += length;
        }
        ++characters;
    }
    return out;
}

std::string inQuotes(std::string_view text, std::size_t limit) {
    return "'" + echoed(text, limit) + "'";
}
