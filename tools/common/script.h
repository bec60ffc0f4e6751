#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CheckLine;
struct MotionParam;
struct MotionParams;

// Keys of a script line, as bits; the CSV names them in this order.
constexpr unsigned kKeyLeft = 1u;
constexpr unsigned kKeyRight = 2u;
constexpr unsigned kKeyJump = 4u;
constexpr unsigned kKeySprint = 8u;
constexpr unsigned kAllKeys = kKeyLeft | kKeyRight | kKeyJump | kKeySprint;

constexpr std::int64_t kMaxRunFrames = 100000000;  // frames on one script line

// What the parser accepts, as --help prints it.
constexpr const char* kScriptGrammar =
    "  line   = [blanks] count blanks keys [blanks] [# comment]   (or a blank line)\n"
    "  count  = decimal digits, 1 to 100000000; leading zeros are allowed (007 is 7)\n"
    "  keys   = - for no key, or one to four of L (left arrow), R (right arrow),\n"
    "           J (space, jump), S (left shift, sprint), each at most once, in any order\n"
    "  set    = [blanks] set blanks NAME blanks VALUE [blanks] [# comment]\n"
    "           changes a movement parameter from the next frame on (names below)\n"
    "  VALUE  = a plain decimal number: [-] digits [. digits] [(e or E) [+ or -] digits],\n"
    "           without a point or exponent for a whole-number parameter; it must lie in\n"
    "           the parameter's range, and only a value written as 0 may round to 0\n"
    "  mark   = [blanks] mark blanks LABEL [blanks] [# comment]\n"
    "           names the frame before it, as the lab's markers do; platform-replay\n"
    "           passes it by\n"
    "  LABEL  = 1 to 64 bytes of UTF-8 text without control characters (blanks inside\n"
    "           are kept)\n"
    "  check  = [blanks] check blanks CONDITION [# comment]\n"
    "           the frame before it must end with CONDITION holding, or the run stops\n"
    "           there with status 1 (conditions below); it cannot come before a frame\n"
    "  blanks = spaces and tabs; # starts a comment that runs to the end of the line\n"
    "  Lines end in LF or CR LF and hold at most 4096 bytes besides; a UTF-8 byte-order mark\n"
    "  at the start is skipped.\n";

constexpr std::size_t kMaxMarkBytes = 64;  // bytes of a mark line's label

// What a script line is. A blank or bad line never reaches a script's runs.
enum class LineKind : std::uint8_t { kBlank, kRun, kSet, kMark, kCheck, kBad };

// One line of a script as it is played: a run holds these keys for this many frames; a `set`
// line plays no frame and names a parameter and its value, stored in a double, which holds
// each parameter's type exactly; a `mark` line plays no frame and names the frame before it,
// its label kept beside the runs (`value` is its index there); a `check` line plays no frame
// and checks the frame before it, its condition kept beside the runs the same way. A new kind of
// line that plays no frame takes a LineKind of its own and is acted on in ScriptPlayer::next. A
// script may have tens of millions of lines, so a line is kept in 16 bytes.
struct KeyRun {
    std::int32_t count;  // frames, 1 to kMaxRunFrames for a run, 0 for a line of no frames
    std::uint8_t keys;   // a run's key bits
    LineKind kind = LineKind::kRun;
    std::uint16_t paramIndex = 0;  // a set line's parameter, its place in kMotionParams
    double value = 0.0;

    // A set line's parameter; null for any other line.
    const MotionParam* param() const;
};
static_assert(sizeof(KeyRun) <= 16, "a parsed line costs at most 16 bytes");

// Whether `label`, blanks at either end left out, can be a mark line's label: 1 to
// kMaxMarkBytes bytes of UTF-8 text without control characters or '#', which would start a
// comment. A bad one leaves its reason in `message`.
bool checkMarkLabel(std::string_view label, std::string& message);
// Reads a parameter and its value as a set line or --set gives them. A bad one leaves its
// reason in `message`.
bool parseSet(std::string_view name, std::string_view value, KeyRun& run, std::string& message);
// The movement parameters, one line each: name, the game's value, range, unit; for --help.
std::string motionParamLines();
// Gives the set line's parameter its value.
void applySet(const KeyRun& run, MotionParams& params);

struct ScriptError {
    std::int64_t line;
    std::string message;
};

// Reads one line (without its line end). A bad line leaves its reason in `message`. A mark
// line's label is appended to `marks`, when given, and its run names its place there; a check
// line's condition likewise to `checks`.
LineKind parseLine(std::string_view line, KeyRun& run, std::string& message,
                   std::vector<std::string>* marks = nullptr,
                   std::vector<CheckLine>* checks = nullptr);

// Reads a whole script, its mark lines' labels into `marks` and its check lines' conditions,
// with their line numbers, into `checks` when given. Stops at the first bad
// line and describes it in `error`. The runs take no more room than the lines need, so that a
// script of many short lines costs little more than its 16 bytes a line.
bool parseScript(std::string_view text, std::vector<KeyRun>& runs, ScriptError& error,
                 std::vector<std::string>* marks = nullptr,
                 std::vector<CheckLine>* checks = nullptr);

// The number of frames the runs play together.
std::int64_t totalFrames(const std::vector<KeyRun>& runs);

// The keys as the CSV prints them: a subset of "LRJS" in that order, or "-".
std::string keyNames(unsigned keys);
// The same without making a string, for writing rows.
std::string_view keyNamesView(unsigned keys);

// The keys of a CSV keys field; false when the field is not one keyNames gives.
bool keysFromNames(std::string_view names, unsigned& keys);
