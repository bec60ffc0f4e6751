#include "lab/take_files.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_identity.h"
#include "common/message.h"
#include "lab/recording_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

constexpr const char* kDefaultSaveName = "platform-lab-%d.script";  // in the working directory
constexpr int kMaxDefaultSaves = 10000;

std::string freeSaveName(const std::string& folder) {
    for (int n = 1; n <= kMaxDefaultSaves; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kDefaultSaveName, n);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (access(path.c_str(), F_OK) != 0) {
            return path;
        }
    }
    return {};
}

bool TakeFiles::startSave(const std::string& path, const Take& take, std::string& message) {
    if (job.busy()) {
        message = "a save is still being written to " + inQuotes(job.path());
        return false;
    }
    const std::string target = path.empty() ? freeSaveName("") : path;
    if (target.empty()) {
        const std::string error = "no free file name to save to";
        fail(kExitFailure, error);
        message = error + "; the recording is kept";
        return false;
    }
    // A save never replaces the ghost's script or the trace.
    FileIdentity output{};
    if (identifyPath(target, output)) {
        for (const KeptFile& kept : keptFiles) {
            FileIdentity other{};
            if (identifyPath(kept.path, other) && other.exists && sameFile(output, other)) {
                message = inQuotes(target) + " is " + kept.what + "; save as another file";
                return false;
            }
        }
    }
    std::vector<SaveJob::File> files{{target, withoutStates(take.recording)}};
    savingDigest = takeDigest(files.front().take);
    if (saveBranches) {
        for (const Branch& branch : take.branches.list) {
            files.push_back({branchPath(target, branch.number), branch.take});
        }
    }
    job.start(std::move(files));
    message = "saving " + std::to_string(take.recording.total()) + " frames to " + inQuotes(target);
    return true;
}

void TakeFiles::saveAs(const std::string& path, const Take& take, std::string& message) {
    if (path.empty()) {
        message = "type a new file name to save as";
        return;
    }
    if (path != recordPath && access(path.c_str(), F_OK) == 0) {
        message = inQuotes(path) + " is there already; Save as writes only a new file";
        return;
    }
    if (startSave(path, take, message)) {
        recordPath = path;
    }
}

void TakeFiles::collectSave(std::size_t branches, std::string& message) {
    bool written = false;
    std::string error;
    if (!job.collect(written, error)) {
        return;
    }
    lastSaveWritten = written;
    if (!written) {
        fail(kExitFailure, error);
        message = error + "; the recording is kept";
        return;
    }
    filedTakes.push_back(savingDigest);
    const std::size_t besides = saveBranches ? branches : 0;
    message = "saved " + std::to_string(job.framesTotal()) + " frames to " + inQuotes(job.path());
    if (besides > 0) {
        message += " with the branches beside it";
    }
}

bool TakeFiles::finishSave(std::size_t branches, std::string& message) {
    job.wait();
    collectSave(branches, message);
    return lastSaveWritten;
}

void TakeFiles::filed(const Recording& take) {
    filedTakes.push_back(takeDigest(take));
}

bool TakeFiles::holds(const Recording& take) const {
    if (take.total() == 0 && take.markers.empty()) {
        return true;
    }
    const std::uint64_t digest = takeDigest(take);
    return std::find(filedTakes.begin(), filedTakes.end(), digest) != filedTakes.end();
}

std::string TakeFiles::saveAnew(const Recording& take, const std::string& folder,
                                std::string& error) {
    const std::string path = freeSaveName(folder);
    if (path.empty()) {
        error = "no free file name to save to";
        return {};
    }
    return saveScript(take, path, error) ? path : std::string();
}
