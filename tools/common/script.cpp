#include "common/script.h"

#include "common/goal.h"
#include "common/input_file.h"
#include "common/key_state.h"
#include "common/message.h"
#include "common/script_fields.h"
#include "motion.h"

#include <algorithm>
#include <array>

using namespace script_fields;

namespace {

constexpr char kComment = '#';
constexpr std::string_view kSetWord = "set";
constexpr std::string_view kMarkWord = "mark";
constexpr std::string_view kCheckWord = "check";
// The fewest bytes a line of frames takes with its line end ("1 R\n"), which bounds the
// number of runs a text can hold.
constexpr std::size_t kShortestRunLine = 4;

// Every subset's name, by its bits, made once from the keys' letters, so that writing a row
// makes no string.
const std::array<std::string, kAllKeys + 1>& keyNameTable() {
    static const std::array<std::string, kAllKeys + 1> table = [] {
        std::array<std::string, kAllKeys + 1> names;
        for (unsigned bits = 0; bits <= kAllKeys; ++bits) {
            for (const GameKey& key : kGameKeys) {
                if ((bits & key.bit) != 0) {
                    names[bits] += key.letter;
                }
            }
            if (names[bits].empty()) {
                names[bits] = kNoKeys;
            }
        }
        return names;
    }();
    return table;
}

// A set line's fields after the word set.
LineKind parseSetLine(const Fields& fields, KeyRun& run, std::string& message) {
    if (fields.size() < 2) {
        message = "missing parameter name after set";
        return LineKind::kBad;
    }
    if (fields.size() < 3) {
        message = "missing value after set " + echoed(fields[1], kFieldEchoLimit);
        return LineKind::kBad;
    }
    if (fields.size() > 3) {
        message = "unexpected " + inQuotes(fields[3], kFieldEchoLimit) + " after the value";
        return LineKind::kBad;
    }
    return parseSet(fields[1], fields[2], run, message) ? LineKind::kSet : LineKind::kBad;
}

// A mark line's text after the word mark, blanks at either end left out.
// A check line's condition, read now and bound to the level's objects before the first frame.
LineKind parseCheckLine(std::string_view condition, KeyRun& run, std::string& message,
                        std::vector<CheckLine>* checks) {
    CheckLine check{0, Goal{}};
    std::string reason;
    if (!parseGoal(condition, check.goal, reason)) {
        message = "check: " + reason;
        return LineKind::kBad;
    }
    run = KeyRun{0, 0u, LineKind::kCheck, 0, 0.0};
    if (checks != nullptr) {
        run.value = static_cast<double>(checks->size());
        checks->push_back(std::move(check));
    }
    return LineKind::kCheck;
}

LineKind parseMarkLine(std::string_view label, KeyRun& run, std::string& message,
                       std::vector<std::string>* marks) {
    if (!checkMarkLabel(label, message)) {
        return LineKind::kBad;
    }
    run = KeyRun{0, 0u, LineKind::kMark, 0, 0.0};
    if (marks != nullptr) {
        run.value = static_cast<double>(marks->size());
        marks->emplace_back(label);
    }
    return LineKind::kMark;
}

}  // namespace

bool checkMarkLabel(std::string_view label, std::string& message) {
    label = trimmed(label);
    if (label.empty()) {
        message = "missing label after mark";
        return false;
    }
    if (label.size() > kMaxMarkBytes) {
        message = "mark label " + inQuotes(label, kFieldEchoLimit) + " is longer than " +
                  std::to_string(kMaxMarkBytes) + " bytes";
        return false;
    }
    if (label.find(kComment) != std::string_view::npos) {
        message = "mark label " + inQuotes(label, kFieldEchoLimit) +
                  " holds '#', which would start a comment";
        return false;
    }
    for (std::size_t i = 0; i < label.size();) {
        const std::size_t length = utf8Length(label, i);
        if (length == 0 || isControl(label.substr(i, length))) {
            message = "mark label " + inQuotes(label, kFieldEchoLimit) +
                      " is not text (a control character or a byte that is not UTF-8)";
            return false;
        }
        i += length;
    }
    return true;
}

const MotionParam* KeyRun::param() const {
    return kind == LineKind::kSet ? &kMotionParams[paramIndex] : nullptr;
}

LineKind parseLine(std::string_view line, KeyRun& run, std::string& message,
                   std::vector<std::string>* marks, std::vector<CheckLine>* checks) {
    // A script saved with CRLF line ends reads the same.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.find('\r') != std::string_view::npos) {
        message = "the file uses carriage returns without line feeds; save it with LF line ends";
        return LineKind::kBad;
    }
    const std::string_view text = line.substr(0, line.find(kComment));
    const Fields fields = splitFields(text);
    if (fields.empty()) {
        return LineKind::kBlank;
    }
    if (fields[0] == kSetWord) {
        return parseSetLine(fields, run, message);
    }
    if (fields[0] == kMarkWord) {
        const std::size_t after = fields[0].data() + fields[0].size() - text.data();
        return parseMarkLine(trimmed(text.substr(after)), run, message, marks);
    }
    if (fields[0] == kCheckWord) {
        const std::size_t after = fields[0].data() + fields[0].size() - text.data();
        return parseCheckLine(text.substr(after), run, message, checks);
    }
    if (fields.size() == 1) {
        if (allDigits(fields[0])) {
            message = "missing keys after the count";
        } else if (looksLikeKeys(fields[0])) {
            message = "missing count before the keys " + inQuotes(fields[0], kFieldEchoLimit);
        } else {
            parseCount(fields[0], run.count, message);
        }
        return LineKind::kBad;
    }
    if (fields.size() > 2) {
        message = "unexpected " + inQuotes(fields[2], kFieldEchoLimit) + " after the keys";
        return LineKind::kBad;
    }
    if (!parseCount(fields[0], run.count, message) || !parseKeys(fields[1], run.keys, message)) {
        return LineKind::kBad;
    }
    run.kind = LineKind::kRun;
    return LineKind::kRun;
}

bool parseScript(std::string_view text, std::vector<KeyRun>& runs, ScriptError& error,
                 std::vector<std::string>* marks, std::vector<CheckLine>* checks) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // Room for as many runs as the text can hold, so that the vector never grows by doubling
    // (which would hold the old and the new copy at once); a text of blanks and comments
    // gives the room it did not need back.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                              (text.empty() || text.back() == '\n' ? 0 : 1);
    const std::size_t room = runs.size() + std::min(lines, text.size() / kShortestRunLine + 1);
    runs.reserve(room);
    std::int64_t number = 0;
    bool framesBefore = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const bool crLf = !line.empty() && line.back() == '\r';
        if (line.size() - (crLf ? 1 : 0) > kMaxLineBytes) {
            error = ScriptError{
                number, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
            return false;
        }
        KeyRun run{};
        std::string message;
        const LineKind kind = parseLine(line, run, message, marks, checks);
        if (kind == LineKind::kBad) {
            error = ScriptError{number, message};
            return false;
        }
        framesBefore = framesBefore || kind == LineKind::kRun;
        if (kind == LineKind::kCheck) {
            if (!framesBefore) {
                error = ScriptError{number,
                                    "a check line checks the frame before it, and no "
                                    "frame comes before this one"};
                return false;
            }
            if (checks != nullptr) {
                checks->back().line = number;
            }
        }
        if (kind != LineKind::kBlank) {
            runs.push_back(run);
        }
    }
    if (runs.capacity() / 2 > runs.size()) {
        runs.shrink_to_fit();
    }
    return true;
}

std::int64_t totalFrames(const std::vector<KeyRun>& runs) {
    std::int64_t total = 0;
    for (const KeyRun& run : runs) {
        total += run.count;
    }
    return total;
}

std::string keyNames(unsigned keys) {
    return std::string(keyNamesView(keys));
}

std::string_view keyNamesView(unsigned keys) {
    return keyNameTable()[keys & kAllKeys];
}

bool keysFromNames(std::string_view names, unsigned& keys) {
    for (unsigned bits = 0; bits <= kAllKeys; ++bits) {
        if (keyNameTable()[bits] == names) {
            keys = bits;
            return true;
        }
    }
    return false;
}
