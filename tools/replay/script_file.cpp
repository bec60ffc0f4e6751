#include "script_file.h"

#include "exit_status.h"
#include "input_file.h"
#include "message.h"

#include <cerrno>
#include <cstring>

bool readScriptFile(const std::string& path, const char* what, std::vector<KeyRun>& runs,
                    std::string& error, int& status) {
    std::string text;
    if (!readWholeFile(path, text)) {
        const bool opened = errno != ENOENT && errno != EACCES;
        error = std::string(opened ? "cannot read " : "cannot open ") + what + " " +
                inQuotes(path) + ": " + std::strerror(errno);
        status = kExitFailure;
        return false;
    }
    if (!parseScriptText(text, echoed(path), runs, error)) {
        status = kExitBadInput;
        return false;
    }
    return true;
}

bool parseScriptText(const std::string& text, const std::string& name, std::vector<KeyRun>& runs,
                     std::string& error) {
    ScriptError bad{};
    if (!parseScript(text, runs, bad)) {
        error = name + ":" + std::to_string(bad.line) + ": " + bad.message;
        return false;
    }
    return true;
}
