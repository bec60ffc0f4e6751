#include "common/message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EchoCase {
    const char* what;
    std::string text;
    std::size_t limit;
    std::string echo;
};

}  // namespace

TEST(ReplayMessage, EchoesTextSafely) {
    const EchoCase cases[] = {
        {"plain", "count 12", kNoEchoLimit, "count 12"},
        {"NUL inside", std::string("a\0b", 3), kNoEchoLimit, "a\\0b"},
        {"C0 controls", "\t\n\r\x1b", kNoEchoLimit, "\\x09\\x0a\\x0d\\x1b"},
        {"DEL", "\x7f", kNoEchoLimit, "\\x7f"},
        {"C1 control", "\xc2\x85", kNoEchoLimit, "\\xc2\\x85"},
        {"two-byte letter", "\xc3\xa9t\xc3\xa9", kNoEchoLimit, "\xc3\xa9t\xc3\xa9"},
        {"four-byte character", "\xf0\x9f\x98\x80", kNoEchoLimit, "\xf0\x9f\x98\x80"},
        {"stray continuation", "\x80", kNoEchoLimit, "\\x80"},
        {"overlong slash", "\xc0\xaf", kNoEchoLimit, "\\xc0\\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf", kNoEchoLimit, "\\xe0\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", kNoEchoLimit, "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", kNoEchoLimit, "\\xf4\\x90\\x80\\x80"},
        {"cut short at the end", "ab\xe2\x82", kNoEchoLimit, "ab\\xe2\\x82"},
        {"backslash", "a\\b", kNoEchoLimit, "a\\\\b"},
        {"byte-order mark",
         "\xef\xbb\xbf"
         "5",
         kNoEchoLimit, "\\xef\\xbb\\xbf5"},
        {"zero-width space",
         "a\xe2\x80\x8b"
         "b",
         kNoEchoLimit, "a\\xe2\\x80\\x8bb"},
        {"right-to-left override",
         "\xe2\x80\xae"
         "ab",
         kNoEchoLimit, "\\xe2\\x80\\xaeab"},
        {"soft hyphen", "\xc2\xad", kNoEchoLimit, "\\xc2\\xad"},
        {"a visible space", "\xc2\xa0", kNoEchoLimit, "\xc2\xa0"},
        {"at the limit", "abcd", 4, "abcd"},
        {"over the limit", "abcde", 4, "abcd\u2026"},
        {"letters count once", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9\u2026"},
        {"escapes count once", "\x1b\x1b\x1b", 2, "\\x1b\\x1b\u2026"},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(echoed(c.text, c.limit), c.echo);
    }
    EXPECT_EQ(inQuotes("R\x1b", kFieldEchoLimit), "'R\\x1b'");
}
