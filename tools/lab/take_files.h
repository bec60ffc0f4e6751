#pragma once

#include "lab/recording.h"
#include "lab/save_job.h"
#include "lab/take.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A name for a new save in `folder` ("" for the working directory), platform-lab-N.script
// with the first N free; empty when none is.
std::string freeSaveName(const std::string& folder);

// The take's files: where Save writes, the files no save may replace, which takes the files
// read or saved this session hold, and the save being written. Each call reports in `message`,
// and a failure on standard error too.
class TakeFiles {
  public:
    // A file that no save may replace, with what it is: the ghost's script, the trace.
    struct KeptFile {
        std::string what;
        std::string path;
    };

    // Where Save writes: --record's file, the script the take came from, or the last one saved
    // as; empty: a new platform-lab-N.script each time.
    std::string recordPath;
    std::vector<KeptFile> keptFiles;
    bool saveBranches = true;  // whether a save writes the branches beside the take's file
    // Whether closing without --record keeps a take that no file holds, in a new file.
    bool keepTake = true;
    SaveJob job;  // the save being written, beside the frames

    // Starts writing the take to `path` (a new file when empty), its branches beside it;
    // false when the save could not start.
    bool startSave(const std::string& path, const Take& take, std::string& message);
    // A save to `path`, which must be new unless it is where Save writes; Save writes there
    // from then on.
    void saveAs(const std::string& path, const Take& take, std::string& message);
    // Reports a save that has ended; `branches` is how many the lab holds now.
    void collectSave(std::size_t branches, std::string& message);
    // Waits for a save being written and reports it; whether it (or the last one) succeeded.
    bool finishSave(std::size_t branches, std::string& message);
    // Notes that a file read holds `take`.
    void filed(const Recording& take);
    // Whether a file read or saved holds `take`, or it holds nothing to keep.
    bool holds(const Recording& take) const;
    // Writes `take` to a new file in `folder` ("" for the working directory), there and then;
    // the path written, or empty with `error`.
    static std::string saveAnew(const Recording& take, const std::string& folder,
                                std::string& error);

  private:
    std::vector<std::uint64_t> filedTakes;  // takeDigest of each take filed
    bool lastSaveWritten = true;
    std::uint64_t savingDigest = 0;  // of the take the save busy writes
};
