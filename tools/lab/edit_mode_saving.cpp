// Edit mode's saving: the level written over its file, under a name given, or under a new
// name in the working directory.

#include "lab/edit_mode.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/level_file.h"
#include "common/level_writer.h"
#include "common/message.h"
#include "common/motion_field.h"
#include "constants.h"
#include "entity.h"
#include "lab/lab.h"
#include "lab/panel.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

constexpr const char* kNewLevelName = "platform-lab-%d.tmj";  // in the working directory
constexpr int kMaxNewLevels = 10000;

bool EditMode::saveLevel(Lab& lab, std::string& error) {
    begin(lab);
    if (levelPath.empty()) {
        return !saveLevelAnew(lab, "", error).empty();
    }
    return saveLevelAs(lab, levelPath, error);
}

bool EditMode::saveLevelAs(Lab& lab, const std::string& path, std::string& error) {
    begin(lab);
    if (!saveLevelFile(*editor->history.level(), path, error)) {
        return false;
    }
    editor->history.markSaved();
    named(lab, path);
    return true;
}

void EditMode::named(Lab& lab, const std::string& path) {
    levelPath = path;
    lab.take.rename(levelName(path));
    lab.view.message = "saved the level to " + inQuotes(path);
}

std::string EditMode::saveLevelAnew(Lab& lab, const std::string& folder, std::string& error) {
    begin(lab);
    for (int n = 1; n <= kMaxNewLevels; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kNewLevelName, n);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (access(path.c_str(), F_OK) == 0) {
            continue;
        }
        if (!saveLevelFile(*editor->history.level(), path, error)) {
            return {};
        }
        editor->history.markSaved();
        named(lab, path);
        return path;
    }
    error = "no free file name to save the level to";
    return {};
}
