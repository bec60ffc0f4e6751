#pragma once

#include "common/failure.h"

#include <sys/types.h>

#include <string>
#include <vector>

// Which file a path names, so that two names for one file (links, relative paths) compare
// equal: the file itself when it exists, or else the folder it would be made in and its name.
struct FileIdentity {
    bool exists;
    dev_t device;
    ino_t inode;
    std::string name;  // the last part of the path, for a file that does not exist yet
};

// False with errno set when neither the file nor its folder can be looked at.
bool identifyPath(const std::string& path, FileIdentity& identity);
// The file an open descriptor refers to, when it is a regular file.
bool identifyRegularFile(int fd, FileIdentity& identity);
// What an open descriptor writes to, when no other output may write there too: a regular file,
// a pipe or a socket. A character device (/dev/null, a terminal) is not: outputs may share it.
bool identifyWrittenStream(int fd, FileIdentity& identity);
bool sameFile(const FileIdentity& a, const FileIdentity& b);
// Whether `file` would be made directly inside the existing folder `folder`.
bool isDirectlyInside(const FileIdentity& file, const FileIdentity& folder);

// A file a run reads or writes, under the name a message gives it ("the script 'a.script'",
// "--png 'p.png'").
struct NamedFile {
    std::string what;
    FileIdentity identity;
};

// Adds the input when it can be identified (standard input for "-"); one that cannot be read is
// reported when it is.
void addInput(std::vector<NamedFile>& inputs, const std::string& what, const std::string& path);
// Adds standard input when it is a regular file.
void addStandardInput(std::vector<NamedFile>& inputs, const std::string& what);
// Adds the output `path` given to `option`, unless it is a character device, which replaces
// nothing and which outputs may share; false with kExitFailure when neither it nor its folder
// can be looked at.
bool addOutput(std::vector<NamedFile>& outputs, const char* option, const std::string& path,
               Failure& failure);
// Refuses an output that is one of the inputs, two outputs that are one file, and an output
// that would be written inside another; false with kExitBadInput and the message.
bool refuseClashes(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                   Failure& failure);
