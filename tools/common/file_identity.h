#pragma once

#include <sys/types.h>

#include <string>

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
bool sameFile(const FileIdentity& a, const FileIdentity& b);
// Whether `file` would be made directly inside the existing folder `folder`.
bool isDirectlyInside(const FileIdentity& file, const FileIdentity& folder);
