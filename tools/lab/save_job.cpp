#include "lab/save_job.h"

#include "common/message.h"
#include "lab/recording_file.h"

#include <new>
#include <utility>

constexpr const char* kScriptSuffix = ".script";

SaveJob::~SaveJob() {
    wait();
}

bool SaveJob::busy() const {
    return started;
}

bool SaveJob::start(std::vector<File> toWrite) {
    if (busy()) {
        return false;
    }
    files = std::move(toWrite);
    total = 0;
    for (const File& file : files) {
        total += file.take.total();
    }
    done = 0;
    ended = false;
    written = false;
    failure.clear();
    started = true;
    worker = std::thread([this] {
        bool all = true;
        std::int64_t before = 0;
        for (const File& file : files) {
            std::string error;
            bool saved = false;
            try {
                saved = saveScript(file.take, file.path, error, &done, before);
            } catch (const std::bad_alloc&) {
                // The file is discarded as the writer unwinds, and what it held is freed.
                error = "out of memory writing " + inQuotes(file.path);
            }
            if (!saved && all) {
                all = false;
                failure = error;
            }
            before += file.take.total();
            done = before;
        }
        written = all;
        ended = true;
    });
    return true;
}

std::int64_t SaveJob::framesDone() const {
    return done.load();
}

std::int64_t SaveJob::framesTotal() const {
    return total;
}

const std::string& SaveJob::path() const {
    static const std::string none;
    return files.empty() ? none : files.front().path;
}

bool SaveJob::collect(bool& allWritten, std::string& error) {
    if (!started || !ended.load()) {
        return false;
    }
    wait();
    started = false;
    allWritten = written;
    error = failure;
    return true;
}

void SaveJob::wait() {
    if (worker.joinable()) {
        worker.join();
    }
}

std::string branchPath(const std::string& takePath, int number) {
    const std::string suffix = kScriptSuffix;
    std::string name = takePath;
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return name + ".branch-" + std::to_string(number) + suffix;
}
