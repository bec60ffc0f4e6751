// The rows handed to formatting threads come out as the caller alone writes them, whatever the
// number of threads: across the ends of blocks, round the ring of blocks many times, and after
// a flush in the middle of a block, with rows added after it.
#include "common/row_writer.h"

#include "common/buffered_output.h"
#include "common/csv.h"
#include "files.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Row i's values, each field different from its neighbour's.
FrameRow rowAt(std::int64_t i) {
    return FrameRow{i + 1,
                    static_cast<unsigned>(i % 16),
                    static_cast<int>(i * 7 - 3000),
                    static_cast<int>(400 - i % 97),
                    static_cast<float>(i) * 0.37f,
                    -static_cast<float>(i % 1000) / 3.0f,
                    i % 2 == 0,
                    i % 3 == 0,
                    i % 5 == 0,
                    i % 7 == 0,
                    static_cast<int>(i % 361),
                    static_cast<int>(i / 3)};
}

// The CSV of `count` rows after a header, flushed after the rows in `flushes` too, written
// through `formatters` threads; empty with a test failure if it could not be written.
std::string written(int formatters, std::int64_t count, const std::vector<std::int64_t>& flushes) {
    const support::TempFolder folder;
    const std::string path = folder.file("rows.csv").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return std::string();
    }
    {
        BufferedOutput out(fd);
        out.write(csvHeader().data(), csvHeader().size());
        RowWriter rows(out, formatters);
        std::size_t flush = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            EXPECT_TRUE(rows.add(rowAt(i))) << "row " << i;
            if (flush < flushes.size() && flushes[flush] == i + 1) {
                EXPECT_TRUE(rows.flush()) << "after row " << i;
                ++flush;
            }
        }
        EXPECT_TRUE(rows.flush());
        EXPECT_EQ(rows.error(), 0);
    }
    close(fd);
    return support::readFile(path);
}

}  // namespace

TEST(RowWriter, ThreadsWriteTheRowsAsTheCallerAloneDoes) {
    constexpr std::int64_t kBlock = static_cast<std::int64_t>(kRowsPerBlock);
    struct Case {
        const char* what;
        std::int64_t count;
        std::vector<std::int64_t> flushes;
    };
    const Case cases[] = {
        {"no row", 0, {}},
        {"one row", 1, {}},
        {"a block less one row", kBlock - 1, {}},
        {"one block", kBlock, {}},
        {"a block and one row", kBlock + 1, {}},
        // Round a ring of two blocks (one thread) many times, and of sixteen a few times.
        {"forty blocks and a part", 40 * kBlock + 123, {}},
        {"flushed mid-block, then at a block's end, then after one row",
         5 * kBlock + 7,
         {10, kBlock + 10, 2 * kBlock + 10, 2 * kBlock + 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string alone = written(0, c.count, c.flushes);
        ASSERT_EQ(alone.size() > csvHeader().size(), c.count > 0);
        for (int formatters : {1, 2, 8}) {
            SCOPED_TRACE(std::to_string(formatters) + " formatting threads");
            EXPECT_TRUE(written(formatters, c.count, c.flushes) == alone) << "the CSVs differ";
        }
    }
}
