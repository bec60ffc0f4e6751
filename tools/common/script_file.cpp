#include "script_file.h"

#include "exit_status.h"
#include "input_file.h"
#include "message.h"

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
    std::string text;
    if (!readWholeFile(path, text, kMaxLineBytes)) {
        if (interrupted(std::string(what) + " " + inQuotes(path), failure)) {
            return false;
        }
        const bool opened = errno != ENOENT && errno != EACCES;
        failure = {kExitFailure, std::string(opened ? "cannot read " : "cannot open ") + what +
                                     " " + inQuotes(path) + ": " + std::strerror(errno)};
        return false;
    }
    if (!parseScriptText(text, echoed(path), runs, failure.message, marks, checks)) {
        failure.status = kExitBadInput;
        return false;
    }
    return true;
}

bool readScriptArgument(const std::string& path, std::vector<KeyRun>& runs, Failure& failure,
                        std::vector<std::string>* marks, std::vector<CheckLine>* checks) {
    if (path != kStdinArgument) {
        return readScriptFile(path, "script", runs, failure, marks, checks);
    }
    if (!isOpen(STDIN_FILENO)) {
        failure = {kExitFailure, "standard input is closed; give the script as a file"};
        return false;
    }
    std::string text;
    if (!readAll(STDIN_FILENO, text, kMaxLineBytes)) {
        if (interrupted(kStdinName, failure)) {
            return false;
        }
        failure = {kExitFailure,
                   std::string("cannot read standard input: ") + std::strerror(errno)};
        return false;
    }
    if (!parseScriptText(text, kStdinName, runs, failure.message, marks, checks)) {
        failure.status = kExitBadInput;
        return false;
    }
    return true;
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
