#include "lab/take.h"

#include <utility>

void Take::playOn(const Level& played) {
    level = std::make_shared<const Level>(played);
    recording.level = levelName;
    recording.levelPlayed = level;
}

void Take::rename(const std::string& name) {
    levelName = name;
    recording.level = levelName;
}

void Take::replace(Recording made) {
    recording = std::move(made);
    recording.level = levelName;
    recording.levelPlayed = level;
}
