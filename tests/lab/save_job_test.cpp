// The lab's save beside its frames: the files written from the copy taken at the start,
// however the take changes meanwhile, the first failure reported, and the branches' names.
#include "lab/save_job.h"

#include "common/script.h"
#include "failing_allocation.h"
#include "files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The same keys throughout make a single run, so each saved script has one line of frames that a
// test can search for.
Recording takeOf(unsigned keys, std::int64_t frames) {
    Recording take;
    take.append(keys, MotionParams{}, frames);
    return take;
}

TEST(SaveJob, WritesEveryFileFromTheCopyItWasGiven) {
    support::TempFolder folder;
    SaveJob job;
    EXPECT_FALSE(job.busy());
    Recording take = takeOf(kKeyRight, 300000);
    const std::string main = folder.file("run.script").string();
    const std::string branch = branchPath(main, 1);
    ASSERT_TRUE(job.start({{main, take}, {branch, takeOf(kKeyLeft, 5)}}));
    EXPECT_TRUE(job.busy());
    EXPECT_EQ(job.framesTotal(), 300005);
    EXPECT_EQ(job.path(), main);
    EXPECT_FALSE(job.start({{main, take}})) << "one save at a time";
    take.clear();  // the lab goes on with its take; the save has its own copy
    job.wait();
    bool written = false;
    // Filled beforehand so that the empty text expected below must come from collect.
    std::string error = "unset";
    ASSERT_TRUE(job.collect(written, error));
    // The outcome is handed over by collect once wait has returned; after that the job is no
    // longer busy, and the count of frames done has reached the total over both files, 300000 + 5.
    EXPECT_TRUE(written);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(job.busy());
    EXPECT_EQ(job.framesDone(), 300005);
    EXPECT_NE(support::readFile(main).find("\n300000 R\n"), std::string::npos);
    EXPECT_NE(support::readFile(branch).find("\n5 L\n"), std::string::npos);
}

TEST(SaveJob, ReportsTheFirstFailureAndWritesTheRest) {
    support::TempFolder folder;
    SaveJob job;
    const std::string missing = folder.file("missing/run.script").string();
    const std::string fine = folder.file("fine.script").string();
    // The path that fails comes first, so the file after it shows that the job carries on, while
    // the error is still that of the first.
    ASSERT_TRUE(job.start({{missing, takeOf(0u, 3)}, {fine, takeOf(0u, 4)}}));
    bool written = true;
    std::string error;
    job.wait();
    ASSERT_TRUE(job.collect(written, error));
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write '" + missing + "': No such file or directory");
    EXPECT_NE(support::readFile(fine).find("\n4 -\n"), std::string::npos);
}

TEST(SaveJob, RunningOutOfMemoryIsThatSavesFailureAndLeavesNoFile) {
    support::TempFolder folder;
    const std::string path = folder.file("run.script").string();
    SaveJob job;
    bool written = true;
    std::string error;
    {
        // The block covers both the start and the wait, and ends before collect, so the result is
        // read with outOfMemory gone. Checking failed() inside it makes sure that the failure
        // really took place.
        const FailingAllocation outOfMemory;
        ASSERT_TRUE(job.start({{path, takeOf(kKeyRight, 1000)}}));
        job.wait();
        EXPECT_TRUE(outOfMemory.failed());
    }
    ASSERT_TRUE(job.collect(written, error));
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "out of memory writing '" + path + "'");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << "nothing partial is left";
}

// A final .script is taken off before the branch number and put back after it. Any other ending
// stays as part of the name, as in best.txt, and so does a name that is nothing but .script, which
// would otherwise become empty.
TEST(SaveJob, ABranchIsSavedBesideTheTakesFile) {
    EXPECT_EQ(branchPath("runs/best.script", 3), "runs/best.branch-3.script");
    EXPECT_EQ(branchPath("best", 1), "best.branch-1.script");
    EXPECT_EQ(branchPath("best.txt", 12), "best.txt.branch-12.script");
    EXPECT_EQ(branchPath(".script", 2), ".script.branch-2.script");
}

}  // namespace
