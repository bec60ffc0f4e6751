// The one rule of every tool that writes a file: a file is written whole under a short hidden
// temporary name and renamed, through any link; a character device, a FIFO or a socket is
// written in place; a folder or a block device is refused before anything is written.
#include "common/output_file.h"
#include "common/buffered_output.h"
#include "files.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kText = "written in one piece\n";
constexpr std::size_t kTempNameLength = 17;  // ".tmp-" and twelve hexadecimal digits
constexpr std::size_t kLongestName = 255;    // bytes, the file systems' limit

// Reads everything from the descriptor until its end.
std::string readToEnd(int fd) {
    std::string text;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

bool writeText(BufferedOutput& out) {
    return out.write(kText, std::strlen(kText));
}

}  // namespace

// A new name, an existing file, a link to a file and a link to nothing yet, and a name of the
// longest length: each holds the text afterwards, the links are still links, and the file was
// written under a short hidden name of its own folder, gone afterwards.
TEST(OutputFile, AFileIsWrittenWholeThroughAnyLinkUnderAShortHiddenName) {
    const support::TempFolder folder("output-file");
    ASSERT_TRUE(support::writeFile(folder.file("old.txt"), "old\n"));
    ASSERT_TRUE(support::writeFile(folder.file("target.txt"), "old\n"));
    fs::create_symlink("target.txt", folder.file("link.txt"));
    fs::create_symlink("made.txt", folder.file("dangling.txt"));
    const std::string longest(kLongestName, 'n');
    const struct {
        std::string name;
        std::string written;  // the file that holds the text afterwards
    } cases[] = {{"new.txt", "new.txt"},
                 {"old.txt", "old.txt"},
                 {"link.txt", "target.txt"},
                 {"dangling.txt", "made.txt"},
                 {longest, longest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        const std::vector<std::string> before = support::namesIn(folder.path);
        std::vector<std::string> during;
        std::string error;
        ASSERT_TRUE(writeOutputFile(
            folder.file(c.name).string(),
            [&](BufferedOutput& out) {
                during = support::namesIn(folder.path);
                return writeText(out);
            },
            error))
            << error;
        EXPECT_EQ(support::readFile(folder.file(c.written)), kText);
        std::vector<std::string> added;
        std::set_difference(during.begin(), during.end(), before.begin(), before.end(),
                            std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].rfind(".tmp-", 0), 0u) << added[0];
        EXPECT_EQ(added[0].size(), kTempNameLength);
        const std::vector<std::string> after = support::namesIn(folder.path);
        EXPECT_EQ(std::count(after.begin(), after.end(), added[0]), 0);
    }
    EXPECT_TRUE(fs::is_symlink(folder.file("link.txt")));
    EXPECT_TRUE(fs::is_symlink(folder.file("dangling.txt")));
}

// A null device and a full one (made in the folder), a FIFO with a reader, and a pipe and a
// socket named by their descriptors (/dev/fd/N, as >(...) gives them) are written in place:
// each stays what it was, the reader gets the text, and the full device's failure is the
// system's reason. The probe before a run opens none of them, so a FIFO's reader is not taken.
TEST(OutputFile, DevicesPipesAndSocketsAreWrittenInPlace) {
    const support::TempFolder folder("output-file");
    const fs::path null = support::characterDevice(folder.file("null"), "/dev/null", 1, 3);
    const fs::path full = support::characterDevice(folder.file("full"), "/dev/full", 1, 7);
    std::string error;
    EXPECT_TRUE(probeOutput(null.string(), error)) << error;
    EXPECT_TRUE(writeOutputFile(null.string(), writeText, error)) << error;
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(probeOutput(full.string(), error)) << error;
    EXPECT_FALSE(writeOutputFile(full.string(), writeText, error));
    EXPECT_EQ(error, "cannot write '" + full.string() + "': No space left on device");
    EXPECT_TRUE(fs::is_character_file(full));

    const fs::path fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(probeOutput(fifo.string(), error)) << error;
    std::string received;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        received = fd >= 0 ? readToEnd(fd) : std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
    });
    EXPECT_TRUE(writeOutputFile(fifo.string(), writeText, error)) << error;
    reader.join();
    EXPECT_EQ(received, kText);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(support::namesIn(folder.path), (std::vector<std::string>{"fifo", "full", "null"}));

    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    int socketEnds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socketEnds), 0);
    for (const auto& [readEnd, writeEnd] :
         {std::pair(pipeEnds[0], pipeEnds[1]), std::pair(socketEnds[0], socketEnds[1])}) {
        const std::string path = "/dev/fd/" + std::to_string(writeEnd);
        EXPECT_TRUE(probeOutput(path, error)) << error;
        EXPECT_TRUE(writeOutputFile(path, writeText, error)) << error;
        close(writeEnd);
        EXPECT_EQ(readToEnd(readEnd), kText);
        close(readEnd);
    }
}

// A folder and a block device are refused by the probe and by the output itself, before a byte
// is made; the block device is one that no disk answers to, so nothing could reach a disk.
TEST(OutputFile, FoldersAndBlockDevicesAreRefusedBeforeAnyWrite) {
    const support::TempFolder folder("output-file");
    fs::create_directory(folder.file("folder"));
    std::vector<std::pair<fs::path, std::string>> cases = {
        {folder.file("folder"), "Is a directory"}};
    const fs::path block = folder.file("block");
    if (mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 255)) == 0) {
        cases.emplace_back(block, "it is a block device");
    }
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.filename().string());
        const std::string expected = "cannot write '" + path.string() + "': " + reason;
        std::string error;
        EXPECT_FALSE(probeOutput(path.string(), error));
        EXPECT_EQ(error, expected);
        bool called = false;
        EXPECT_FALSE(writeOutputFile(
            path.string(),
            [&](BufferedOutput& out) {
                called = true;
                return writeText(out);
            },
            error));
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(called);
    }
    EXPECT_TRUE(fs::is_empty(folder.file("folder")));
    if (cases.size() < 2) {
        GTEST_SKIP() << "no block device could be made here (it needs root); the folder passed";
    }
    EXPECT_TRUE(fs::is_block_file(block));
}
