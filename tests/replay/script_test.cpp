/*
 * Checks how script text becomes runs of held keys, and how those runs play back. Single lines go
 * through parseLine, which sorts them into run, blank or bad, and whole texts go through
 * parseScript, which fills a vector of KeyRun or reports a line number and message. keyNames and
 * keysFromNames are held to be inverses of each other. The mark test goes furthest: it feeds the
 * parsed runs to a ScriptPlayer and follows keys and passed marks frame by frame.
 */
#include "common/script.h"
#include "common/script_player.h"

#include "motion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct BadLineCase {
    const char* line;
    const char* message;
};

struct GoodLine {
    const char* text;
    std::int64_t count;
    unsigned keys;
    // What keyNames gives back for the parsed keys: the order is L, R, J, S whatever the line
    // used, so "SJRL" returns as "LRJS", and no keys is "-".
    const char* names;
};

}  // namespace

TEST(ReplayScript, ReadsGoodLines) {
    const GoodLine cases[] = {
        {"60 -", 60, 0, "-"},
        {"1 L", 1, kKeyLeft, "L"},
        {"30 RS", 30, kKeyRight | kKeySprint, "RS"},
        {"5 SJRL", 5, kKeyLeft | kKeyRight | kKeyJump | kKeySprint, "LRJS"},
        {"7 JR", 7, kKeyRight | kKeyJump, "RJ"},
        {"  \t12\t \tJ  ", 12, kKeyJump, "J"},
        {"100000000 -", 100000000, 0, "-"},
        {"0009 S", 9, kKeySprint, "S"},
        {"3 LR # both arrows", 3, kKeyLeft | kKeyRight, "LR"},
        {"4 R#no space before the comment", 4, kKeyRight, "R"},
        {"2 J\r", 2, kKeyJump, "J"},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        KeyRun run{};
        std::string message;
        // Asserted rather than expected, since the fields of run mean nothing to compare unless
        // the line was read as a run.
        ASSERT_EQ(parseLine(c.text, run, message), LineKind::kRun) << message;
        EXPECT_EQ(run.count, c.count);
        EXPECT_EQ(run.keys, c.keys);
        EXPECT_EQ(keyNames(run.keys), c.names);
    }
}

TEST(ReplayScript, SkipsBlankAndCommentLines) {
    // The lone "\r" is what an empty line of a CRLF file leaves once it is split at the line feed.
    for (const char* text : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        SCOPED_TRACE(text);
        KeyRun run{};
        std::string message;
        EXPECT_EQ(parseLine(text, run, message), LineKind::kBlank);
    }
}

TEST(ReplayScript, CountsEveryLineWhenNamingABadOne) {
    std::vector<KeyRun> runs;
    ScriptError error{};
    ASSERT_FALSE(parseScript("# header\n\n10 R\n   \n5 -\n3 X\n4 L\n", runs, error));
    EXPECT_EQ(error.line, 6);
    EXPECT_EQ(error.message, "unknown key 'X' (keys are L, R, J, S, or - for none)");
}

TEST(ReplayScript, KeepsTheRunsInOrder) {
    std::vector<KeyRun> runs;
    ScriptError error{};
    ASSERT_TRUE(parseScript("60 -\n\n1 RJS # take off\n129 RS", runs, error));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].count, 60);
    EXPECT_EQ(runs[0].keys, 0u);
    EXPECT_EQ(runs[1].count, 1);
    EXPECT_EQ(runs[1].keys, kKeyRight | kKeyJump | kKeySprint);
    EXPECT_EQ(runs[2].count, 129);
    EXPECT_EQ(runs[2].keys, kKeyRight | kKeySprint);
}

TEST(ReplayScript, MessagesOfBadKeysAndLineEnds) {
    // An unknown key is quoted as a whole character when its bytes are valid UTF-8, and as an
    // escape such as \xff when they are not. A carriage return is refused only inside a line; at
    // its end it is dropped.
    const BadLineCase cases[] = {
        {"5 --", "'-' (no key) given more than once"},
        {"5 ---", "'-' (no key) given more than once"},
        {"5 -R", "'-' (no key) cannot be combined with keys"},
        {"5 RR", "key 'R' given twice"},
        {"5 R\xc3\xa9", "unknown key '\xc3\xa9' (keys are L, R, J, S, or - for none)"},
        {"5 R\xff", "unknown key '\\xff' (keys are L, R, J, S, or - for none)"},
        {"5 R\r6 L",
         "the file uses carriage returns without line feeds; save it with LF line ends"},
    };
    for (const BadLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        KeyRun run{};
        std::string message;
        EXPECT_EQ(parseLine(c.line, run, message), LineKind::kBad);
        EXPECT_EQ(message, c.message);
    }
}

TEST(ReplayScript, SkipsOnlyALeadingByteOrderMark) {
    std::vector<KeyRun> runs;
    ScriptError error{};
    // The mark and the text are separate literals because a hex escape takes every hex digit after
    // it: "\xBF5" would be read as one escape.
    ASSERT_TRUE(
        parseScript("\xEF\xBB\xBF"
                    "5 R\r\n7 J\r\n",
                    runs, error))
        << error.message;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].count, 5);
    EXPECT_EQ(runs[1].keys, kKeyJump);
    EXPECT_EQ(totalFrames(runs), 12);
    runs.clear();
    EXPECT_FALSE(
        parseScript("\xEF\xBB\xBF\xEF\xBB\xBF"
                    "5 R\n",
                    runs, error));
    EXPECT_EQ(error.line, 1);
}

TEST(ReplayScript, KeyNamesReadBack) {
    for (unsigned keys = 0; keys <= kAllKeys; ++keys) {
        // Not 0, so that a call which succeeds for "-" without writing its result fails the
        // comparison.
        unsigned read = 99;
        ASSERT_TRUE(keysFromNames(keyNames(keys), read)) << keys;
        EXPECT_EQ(read, keys);
    }
    unsigned read = 0;
    // Reading names back is stricter than reading a script line: "RL" is refused here although a
    // script accepts keys in any order, and no keys must be written "-", not left empty.
    for (const char* bad : {"", "RL", "SJ", "--", "x", "LRJSL"}) {
        EXPECT_FALSE(keysFromNames(bad, read)) << bad;
    }
}

namespace {

TEST(ReplayScript, AMarkLineIsALineOfNoFramesWithItsLabelKeptBeside) {
    std::vector<KeyRun> runs;
    std::vector<std::string> marks;
    ScriptError error{};
    ASSERT_TRUE(
        parseScript("mark start\n60 -\n  mark\tthe take-off  # before the jump\n1 RJS\n"
                    "mark l\xc3\xa4nding\nmark end\n",
                    runs, error, &marks))
        << error.message;
    EXPECT_EQ(marks, (std::vector<std::string>{"start", "the take-off", "l\xc3\xa4nding", "end"}));
    // Four marks and two key runs make six entries; the marks add no frames, so the total is 60 +
    // 1 = 61.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(totalFrames(runs), 61);

    // Played, the marks come before the frame after them, each by its label's place.
    ScriptPlayer player(runs);
    MotionParams motion;
    unsigned keys = 0;
    // next appends to this list and does not clear it, so each check below sees all the marks
    // passed so far.
    std::vector<std::size_t> passed;
    ASSERT_TRUE(player.next(motion, keys, &passed));
    EXPECT_EQ(passed, (std::vector<std::size_t>{0}));
    // Frames 2 to 60 finish the first run; the second mark is passed only with frame 61, the jump.
    for (int frame = 2; frame <= 60; ++frame) {
        ASSERT_TRUE(player.next(motion, keys, &passed));
    }
    ASSERT_TRUE(player.next(motion, keys, &passed));
    EXPECT_EQ(keys, kKeyRight | kKeyJump | kKeySprint);
    EXPECT_EQ(passed, (std::vector<std::size_t>{0, 1}));
    // With no frame left next returns false, yet it still reports the two marks that follow the
    // last frame.
    EXPECT_FALSE(player.next(motion, keys, &passed));
    EXPECT_EQ(passed, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(ReplayScript, BadMarkLines) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"mark", "missing label after mark"},
        {"mark   # a comment only", "missing label after mark"},
        {"mark a\x01z",
         "mark label 'a\\x01z' is not text (a control character or a byte that is "
         "not UTF-8)"},
        {"mark caf\xe9",
         "mark label 'caf\\xe9' is not text (a control character or a byte that "
         "is not UTF-8)"},
        {"mark 12345678901234567890123456789012345678901234567890123456789012345",
         "mark label '1234567890123456789012345678901234567890…' is longer than 64 bytes"},
    };
    // The last label has 65 bytes, one over the limit, and its message quotes only the first 40
    // followed by an ellipsis.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        KeyRun run{};
        std::string message;
        EXPECT_EQ(parseLine(c.line, run, message), LineKind::kBad);
        EXPECT_EQ(message, c.message);
    }
    std::string message;
    EXPECT_TRUE(checkMarkLabel("  64 bytes? 1234567890123456789012345678901234567890123456789012 ",
                               message))
        << message;
    // Only a direct call can meet this case: in a script line the '#' starts a comment, so the
    // label would end before it.
    EXPECT_FALSE(checkMarkLabel("a # b", message));
    EXPECT_EQ(message, "mark label 'a # b' holds '#', which would start a comment");
}

// A parsed line costs at most 16 bytes, so that a script of tens of millions of short lines
// fits; the parser reserves the room its lines can need, and gives back what they did not.
TEST(ReplayScript, AParsedLineIsSixteenBytesAndTheRunsTakeTheRoomTheyNeed) {
    EXPECT_LE(sizeof(KeyRun), 16u);
    std::string many;
    // The keys alternate, so no two neighbouring lines hold the same run, and 10000 lines must
    // give 10000 entries.
    for (int i = 0; i < 10000; ++i) {
        many += i % 2 == 0 ? "1 R\n" : "1 -\n";
    }
    std::vector<KeyRun> runs;
    ScriptError error{};
    ASSERT_TRUE(parseScript(many, runs, error));
    EXPECT_EQ(runs.size(), 10000u);
    EXPECT_EQ(runs.capacity(), runs.size());
    // clear alone keeps the capacity, and the room of the 10000 runs would then spoil the capacity
    // check below.
    runs.clear();
    runs.shrink_to_fit();
    // Room reserved by counting line feeds alone would be for about 40000 runs, where just one is
    // needed.
    ASSERT_TRUE(parseScript(std::string(40000, '\n') + "5 R\n", runs, error));
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_LE(runs.capacity(), 2u);
}

}  // namespace
