#pragma once

#include "lab/recording.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A save of the take, and of its branches beside it, written on a thread of its own from a
// copy taken when it starts: the window goes on with its frames while a long one is written,
// and the panel shows how far it has come.
class SaveJob {
  public:
    struct File {
        std::string path;
        Recording take;  // its keys, parameters and markers; no states are needed
    };

    SaveJob() = default;
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;
    ~SaveJob();  // waits for a save still being written

    // Whether a save has started and not been collected.
    bool busy() const;
    // Starts writing `files`, in order; false, with nothing started, while another is busy.
    bool start(std::vector<File> files);
    // Frames written so far, and to write in all, of the save busy.
    std::int64_t framesDone() const;
    std::int64_t framesTotal() const;
    // The first file, the take's.
    const std::string& path() const;
    // Once the save has ended: true, with whether every file was written and why not (the
    // first failure), and the job is free again. False while it is still being written.
    bool collect(bool& written, std::string& error);
    // Waits until the save has ended.
    void wait();

  private:
    std::vector<File> files;
    std::thread worker;
    bool started = false;  // until collected
    std::atomic<bool> ended{false};
    std::atomic<std::int64_t> done{0};
    std::int64_t total = 0;
    bool written = false;
    std::string failure;
};

// Where a branch is saved beside the take's file: NAME.branch-N.script, NAME being the
// take's file without its .script.
std::string branchPath(const std::string& takePath, int number);
