/*
 * Turns a map's JSON into a Level, or into one message that says why it could not. readLevelFile
 * takes the whole text into memory and checks its size, then parseLevelText hands it to
 * nlohmann-json, which calls a MapReader token by token. The reader leaves its outcome in level or
 * fatal, and the callers add the file's name and the exit status.
 */
#include "common/level_file.h"

#include "common/exit_status.h"
#include "common/input_file.h"
#include "common/level_file_detail.h"
#include "common/message.h"
#include "constants.h"
#include "entity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

using level_reading::Json;
using level_reading::MapReader;

namespace level_reading {

namespace {

// nlohmann-json quotes, whole, the token it stopped at ("...; last read: 'tru'", perhaps
// followed by "; expected ..."): a long one is cut as a field's value is.
std::string withTokenCut(std::string_view what) {
    for (const std::string_view opening : {"last read: '", "number overflow parsing '"}) {
        const std::size_t at = what.find(opening);
        if (at == std::string_view::npos) {
            continue;
        }
        const std::size_t start = at + opening.size();
        // The expected part is looked for first because it may hold quotes of its own, as in ";
        // expected '}'". Searching from the back keeps a quote inside the token from ending it
        // early.
        std::size_t end = what.rfind("'; expected ");
        if (end == std::string_view::npos || end < start) {
            end = what.rfind('\'');
        }
        if (end == std::string_view::npos || end < start) {
            break;
        }
        // start - 1 and end + 1 leave out the quotes around the token, so inQuotes gets it bare.
        return echoed(what.substr(0, start - 1)) +
               inQuotes(what.substr(start, end - start), kFieldEchoLimit) +
               echoed(what.substr(end + 1));
    }
    return echoed(what);
}

}  // namespace

// A JSON syntax error, where nlohmann-json stopped and why.
bool MapReader::parse_error(std::size_t position, const std::string&,
                            const nlohmann::detail::exception& ex) {
    // nlohmann-json counts `position` in bytes read, the one that failed included; its own
    // line and column are off by one around line ends, so they are counted here.
    const std::size_t failed = std::min(position == 0 ? 0 : position - 1, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < failed; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    const std::size_t column = failed - lineStart + 1;
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ...", or
    // "[json.exception.out_of_range.406] number overflow parsing '1e999'"
    std::string_view what = ex.what();
    const std::size_t name = what.find("] ");
    if (what.rfind("[json.exception.", 0) == 0 && name != std::string_view::npos) {
        what.remove_prefix(name + 2);
    }
    const std::size_t reason = what.find(": ");
    if (what.rfind("parse error", 0) == 0 && reason != std::string_view::npos) {
        what.remove_prefix(reason + 2);
    }
    fatal = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
            withTokenCut(what);
    // False ends the parse and becomes sax_parse's result; the message waits in fatal.
    return false;
}

}  // namespace level_reading

std::optional<Level> parseLevelText(std::string_view text, std::string& error) {
    MapReader reader(text);
    const bool read = Json::sax_parse(text.begin(), text.end(), &reader);
    // The level is tested as well, because the reader's end() returns true whatever finishMap
    // concluded.
    if (!read || !reader.level) {
        error = reader.fatal.empty() ? "not a Tiled map" : reader.fatal;
        return std::nullopt;
    }
    return std::move(reader.level);
}

std::optional<Level> readLevelFile(const std::string& path, Failure& failure) {
    const bool standardInput = path == kStandardStreamArgument;
    const std::string name = standardInput ? "standard input" : echoed(path);
    std::string text;
    if (!readWholeFile(path, text, kNoLineBound, kMaxLevelBytes)) {
        failure = errno == EINTR
                      ? Failure{kExitInterrupted, "interrupted while reading level " +
                                                      (standardInput ? name : inQuotes(path))}
                      : Failure{kExitFailure, name + ": " + std::strerror(errno)};
        return std::nullopt;
    }
    // Size is judged by the text's length, apart from the read's own result, so an oversized file
    // gets kExitBadInput and no errno text. Exactly 256 MiB still passes.
    if (text.size() > kMaxLevelBytes) {
        failure =
            Failure{kExitBadInput, name + ": more than " + std::to_string(kMaxLevelBytes >> 20) +
                                       " MiB, the most a level file may hold"};
        return std::nullopt;
    }
    std::string problem;
    std::optional<Level> level = parseLevelText(text, problem);
    if (!level) {
        failure = Failure{kExitBadInput, name + ": " + problem};
    }
    return level;
}

bool readLevelOption(const std::string& path, std::optional<Level>& level, Failure& failure) {
    // Cleared first, so no earlier level survives a failure. True with an empty level means level
    // one; only the return value tells that from a failure.
    level.reset();
    if (path.empty()) {
        return true;
    }
    level = readLevelFile(path, failure);
    return level.has_value();
}

std::string levelName(const std::string& path) {
    if (path.empty()) {
        return kLevelOneName;
    }
    // "maps/a.tmj" gives "a.tmj"; a path without a slash is shown whole.
    const std::size_t slash = path.find_last_of('/');
    return echoed(slash == std::string::npos ? path : path.substr(slash + 1), kFieldEchoLimit);
}
