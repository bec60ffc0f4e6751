#include "common/command_line.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/input_file.h"
#include "common/message.h"
#include "common/version.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const BoundOption* findOption(const std::vector<BoundOption>& table, const std::string& name) {
    for (const BoundOption& option : table) {
        if (name == option.name || (option.shortName != nullptr && name == option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

// Decimal digits, leading zeros allowed, for a value from 1 to `most`.
bool parseCount(const std::string& text, std::int64_t most, std::int64_t& value) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const int digit = c - '0';
        if (value > (most - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return value >= 1 && value <= most;
}

// The option's names and value as --help shows them: "-h, --help", "--png FILE".
std::string helpNames(const BoundOption& option) {
    std::string names = option.name;
    if (option.shortName != nullptr) {
        names = std::string(option.shortName) + ", " + names;
    }
    if (option.valueName != nullptr) {
        names += std::string(" ") + option.valueName;
    }
    return names;
}

// Applies one option; `value` is what followed '=', or null when there was no '='.
bool applyOption(const BoundOption& option, const char* value, int argc, char** argv, int& i,
                 SharedOptions& options, std::string& error) {
    const std::string name = option.name;
    if (option.kind == OptionKind::kRenamed) {
        error = name + " is now " + option.renamedTo;
        return false;
    }
    std::string text;
    if (option.kind == OptionKind::kFlag) {
        if (value != nullptr) {
            error = name + " takes no value";
            return false;
        }
    } else if (value != nullptr) {
        text = value;
    } else if (i + 1 < argc) {
        text = argv[++i];
    } else {
        error = name + " needs a value";
        return false;
    }
    if (option.kind != OptionKind::kFlag && text.empty()) {
        error = name + " needs a value";
        return false;
    }
    switch (option.kind) {
        case OptionKind::kFlag:
            if (*option.flag) {
                error = name + " given twice";
                return false;
            }
            *option.flag = true;
            return true;
        case OptionKind::kOutput:
        case OptionKind::kFolder:
            if (text == kStandardStreamArgument) {
                error =
                    name +
                    (option.kind == OptionKind::kFolder ? " makes a folder" : " writes a file") +
                    ", and - (standard output) cannot be one";
                return false;
            }
            [[fallthrough]];
        case OptionKind::kText:
        case OptionKind::kInput:
        case OptionKind::kOutputOrStdout:
            if (!(*option.path).empty()) {
                error = name + " given twice";
                return false;
            }
            *option.path = text;
            return true;
        case OptionKind::kCount:
            if (*option.count != 0) {
                error = name + " given twice";
                return false;
            }
            if (!parseCount(text, option.most, *option.count)) {
                const std::string counted =
                    option.counted != nullptr ? std::string(" of ") + option.counted : "";
                error = name + " needs a whole number" + counted + " from 1 to " +
                        std::to_string(option.most) + ", not " + inQuotes(text, kFieldEchoLimit);
                return false;
            }
            return true;
        case OptionKind::kList:
            (*option.list).push_back(text);
            return true;
        case OptionKind::kSet: {
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos) {
                error = name + " needs NAME=VALUE, not " + inQuotes(text, kFieldEchoLimit);
                return false;
            }
            KeyRun set{};
            std::string message;
            if (!parseSet(std::string_view(text).substr(0, equals),
                          std::string_view(text).substr(equals + 1), set, message)) {
                error = name + ": " + message;
                return false;
            }
            options.sets.push_back(set);
            return true;
        }
        case OptionKind::kRenamed:
            break;
    }
    return false;
}

}  // namespace

bool parseBoundOptions(int argc, char** argv, const std::vector<BoundOption>& table,
                       SharedOptions& options, std::string& error, const char* argumentName) {
    bool optionsEnded = false;
    bool scriptGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!isOption) {
            if (scriptGiven) {
                error = std::string("more than one ") + argumentName + ": " +
                        inQuotes(options.script) + " and " + inQuotes(argument);
                return false;
            }
            options.script = argument;
            scriptGiven = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const BoundOption* option = findOption(table, argument.substr(0, equals));
        if (option == nullptr) {
            error = "unknown option " + inQuotes(argument, kFieldEchoLimit);
            return false;
        }
        const char* value = equals == std::string::npos ? nullptr : argv[i] + equals + 1;
        if (!applyOption(*option, value, argc, argv, i, options, error)) {
            return false;
        }
    }
    return true;
}

std::string boundOptionLines(const std::vector<BoundOption>& table) {
    // One column for the names, as wide as the widest; the help's own lines start under it.
    std::size_t width = 0;
    for (const BoundOption& option : table) {
        width = std::max(width, helpNames(option).size());
    }
    const std::string indent(2 + width + 2, ' ');
    std::string text;
    for (const BoundOption& option : table) {
        std::string names = helpNames(option);
        names.resize(width, ' ');
        text += "  " + names + "  ";
        for (const char* c = option.help; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') {
                text += indent;
            }
        }
        text += "\n";
    }
    return text;
}

bool refuseTwoStandardInputs(const std::vector<std::pair<const char*, std::string>>& inputs,
                             std::string& error) {
    const char* first = nullptr;
    for (const auto& [what, path] : inputs) {
        if (path != kStandardStreamArgument) {
            continue;
        }
        if (first != nullptr) {
            error = std::string(first) + " and " + what +
                    " cannot both be read from standard input (-)";
            return false;
        }
        first = what;
    }
    return true;
}

int printHelp(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        return fail(kExitFailure,
                    std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return kExitDone;
}

int printVersion() {
    const char* name = programName();
    return printHelp(std::string(name != nullptr ? name : "platform-test") + " " + kVersion + "\n");
}
