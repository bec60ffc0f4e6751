#include "common/script_file.h"

#include "common/exit_status.h"
#include "common/input_file.h"
#include "common/message.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A read that gave up because a stop signal came (errno EINTR) ends the tool as interrupted.
bool interrupted(const std::string& what, Failure& failure) {
    if (errno != EINTR) {
        return false;
    }
    failure = {kExitInterrupted, "interrupted while reading " + what};
    return true;
}

}  // namespace

std::string scriptLineMessage(const std::string& name, std::int64_t line,
                              const std::string& reason) {
    return name + ":" + std::to_string(line) + ": " + reason;
}

bool readScriptFile(const std::string& path, const char* what, std::vector<KeyRun>& runs,
                    Failure& failure, std::vector<std::string>* marks,
                    std::vector<CheckLine>* checks) {
    const bool standardInput = path == kStandardStreamArgument;
    if (standardInput && !isOpen(STDIN_FILENO)) {
        failure = {kExitFailure,
                   std::string("standard input is closed; give the ") + what + " as a file"};
        return false;
    }
    const std::string name = standardInput ? kStdinName : what + (" " + inQuotes(path));
    std::string text;
    if (!readWholeFile(path, text, kMaxLineBytes)) {
        if (interrupted(name, failure)) {
            return false;
        }
        const bool opened = standardInput || (errno != ENOENT && errno != EACCES);
        failure = {kExitFailure, std::string(opened ? "cannot read " : "cannot open ") + name +
                                     ": " + std::strerror(errno)};
        return false;
    }
    if (!parseScriptText(text, standardInput ? kStdinName : echoed(path), runs, failure.message,
                         marks, checks)) {
        failure.status = kExitBadInput;
        return false;
    }
    return true;
}

bool readScriptArgument(const std::string& path, std::vector<KeyRun>& runs, Failure& failure,
                        std::vector<std::string>* marks, std::vector<CheckLine>* checks) {
    return readScriptFile(path, "script", runs, failure, marks, checks);
}

bool parseScriptText(const std::string& text, const std::string& name, std::vector<KeyRun>& runs,
                     std::string& error, std::vector<std::string>* marks,
                     std::vector<CheckLine>* checks) {
    ScriptError bad{};
    if (!parseScript(text, runs, bad, marks, checks)) {
        error = scriptLineMessage(name, bad.line, bad.message);
        return false;
    }
    return true;
}
