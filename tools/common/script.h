#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

struct MotionParam;
struct MotionParams;

// Keys of a script line, as bits; the CSV names them in this order.
constexpr unsigned kKeyLeft = 1u;
constexpr unsigned kKeyRight = 2u;
constexpr unsigned kKeyJump = 4u;
constexpr unsigned kKeySprint = 8u;
constexpr unsigned kAllKeys = kKeyLeft | kKeyRight | kKeyJump | kKeySprint;

constexpr std::int64_t kMaxRunFrames = 100000000;  // frames on one script line

// What the parser accepts, as printed by --help and quoted in the README.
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
    "  blanks = spaces and tabs; # starts a comment that runs to the end of the line\n"
    "  Lines end in LF or CR LF; a UTF-8 byte-order mark at the start is skipped.\n";

// What a script line is. A blank or bad line never reaches a script's runs.
enum class LineKind { kBlank, kRun, kSet, kBad };

// One line of a script as it is played: a run holds these keys for this many frames; a `set`
// line plays no frame and names a parameter and its value, stored in a double, which holds
// each parameter's type exactly. A new kind of line that plays no frame takes a LineKind of
// its own and is acted on in ScriptPlayer::next.
struct KeyRun {
    std::int64_t count;
    unsigned keys;
    const MotionParam* param = nullptr;
    double value = 0.0;
    LineKind kind = LineKind::kRun;
};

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

// Reads one line (without its line end). A bad line leaves its reason in `message`.
LineKind parseLine(std::string_view line, KeyRun& run, std::string& message);

// Reads a whole script. Stops at the first bad line and describes it in `error`.
bool parseScript(std::string_view text, std::vector<KeyRun>& runs, ScriptError& error);
// The same for a script read from a stream to its end.
bool parseScript(std::istream& in, std::vector<KeyRun>& runs, ScriptError& error);

// The number of frames the runs play together.
std::int64_t totalFrames(const std::vector<KeyRun>& runs);

// The keys as the CSV prints them: a subset of "LRJS" in that order, or "-".
std::string keyNames(unsigned keys);
// The same without making a string, for writing rows.
std::string_view keyNamesView(unsigned keys);

// The keys of a CSV keys field; false when the field is not one keyNames gives.
bool keysFromNames(std::string_view names, unsigned& keys);
