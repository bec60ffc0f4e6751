#include "level_file.h"

#include "constants.h"
#include "entity.h"
#include "exit_status.h"
#include "input_file.h"
#include "level_file_detail.h"
#include "message.h"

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

std::optional<Level> parseLevelText(std::string_view text, std::string& error) {
    MapReader reader(text);
    const bool read = Json::sax_parse(text.begin(), text.end(), &reader);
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
    if (!readWholeFile(path, text)) {
        failure = errno == EINTR
                      ? Failure{kExitInterrupted, "interrupted while reading level " +
                                                      (standardInput ? name : inQuotes(path))}
                      : Failure{kExitFailure, name + ": " + std::strerror(errno)};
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
    const std::size_t slash = path.find_last_of('/');
    return echoed(slash == std::string::npos ? path : path.substr(slash + 1), kFieldEchoLimit);
}
