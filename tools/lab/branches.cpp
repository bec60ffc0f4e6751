#include "lab/branches.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<FrameState> pathOf(const Recording& take) {
    std::vector<FrameState> path;
    const std::int64_t played = take.played();
    if (played == 0) {
        return path;
    }
    for (int i = 0; i < kThumbnailPoints; ++i) {
        const std::int64_t frame = 1 + (played - 1) * i / (kThumbnailPoints - 1);
        path.push_back(take.states[static_cast<std::size_t>(frame)]);
    }
    return path;
}

}  // namespace

const Branch& Branches::keep(const Recording& take, const std::string& origin) {
    list.push_back(Branch{nextNumber++, origin, withoutStates(take), take.position, take.played(),
                          pathOf(take)});
    return list.back();
}

std::int64_t Branches::load(std::size_t index, Recording& take, const std::string& origin) {
    Branch chosen = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    Recording loaded = std::move(chosen.take);
    const std::int64_t shared = std::min(sharedFrames(take, loaded), take.played());
    loaded.states.assign(take.states.begin(),
                         take.states.begin() + static_cast<std::ptrdiff_t>(shared) + 1);
    loaded.position = std::min(chosen.shown, shared);
    keep(take, origin);
    take = std::move(loaded);
    return chosen.shown;
}

void Branches::remove(std::size_t index) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

const Branch* Branches::find(int number) const {
    for (const Branch& branch : list) {
        if (branch.number == number) {
            return &branch;
        }
    }
    return nullptr;
}
