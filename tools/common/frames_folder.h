#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMinFrameDigits = 6;  // digits of a frame number in a file name, at the least

// What a folder of numbered files holds, for its messages and its file names.
struct NumberedFiles {
    const char* what;    // "frames"
    const char* prefix;  // "frame-"
    const char* suffix;  // ".png"
};
constexpr NumberedFiles kFrameFiles{"frames", "frame-", ".png"};

// The folder that --frames fills (or the checker's --keep-scripts), all or nothing: the files
// go into a new temporary folder beside it, which takes the folder's name only when the run has
// succeeded. Missing parent folders are made as mkdir -p makes them, and removed again when the
// run fails.
class FramesFolder {
  public:
    explicit FramesFolder(const NumberedFiles& files = kFrameFiles);
    ~FramesFolder();
    FramesFolder(const FramesFolder&) = delete;
    FramesFolder& operator=(const FramesFolder&) = delete;

    // Makes the temporary folder for frames 1 to lastFrame. False with `error` set when the
    // folder exists and is not empty, or when a folder cannot be made.
    bool open(const std::string& dir, std::int64_t lastFrame, std::string& error);
    // Where the frame goes now, and the name it will have once the folder is complete.
    std::string tempPath(std::int64_t frame) const;
    std::string finalPath(std::int64_t frame) const;
    // Gives the temporary folder the folder's name; false with errno set.
    bool commit();
    // Removes the temporary folder with its frames, and the parents that were made.
    void discard();

  private:
    NumberedFiles files;
    std::string dir;
    std::string temp;
    int digits;
    std::vector<std::string> madeParents;

    std::string frameName(std::int64_t frame) const;
    bool makeParents(std::string& error);
};

// Whether `dir` exists, is a folder and has no entries; false with errno set otherwise (ENOENT
// when it does not exist, ENOTDIR, ENOTEMPTY).
bool isEmptyFolder(const std::string& dir);

// Whether frames (or other `files`) can go into `dir`, which exists: it must be an empty
// folder. False with `error` saying why otherwise.
bool isUsableFramesFolder(const std::string& dir, std::string& error,
                          const NumberedFiles& files = kFrameFiles);

// How many digits the file names of frames 1 to lastFrame have.
int frameDigits(std::int64_t lastFrame);
