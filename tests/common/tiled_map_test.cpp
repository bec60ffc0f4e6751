// Levels as Debian's Tiled (1.8) reads and saves them: every map in levels/, and the same levels
// as the lab's level writer saves them, exported by Tiled itself, are the same level and play
// the same trace in the replay tool.
#include "child.h"
#include "common/level_file.h"
#include "common/level_writer.h"
#include "files.h"
#include "level.h"
#include "same_level.h"
#include "temp_folder.h"
#include "tiled_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr support::Millis kToolTimeout{60000};

// Off the spawn, along the floor, a jump and back: it meets the floors, walls and power-ups of
// every level in levels/.
constexpr const char* kWalk = "60 -\n100 R\n1 RJ\n60 R\n1 LJS\n80 LS\n";

std::optional<Level> readLevel(const fs::path& path) {
    Failure failure;
    std::optional<Level> level = readLevelFile(path.string(), failure);
    EXPECT_TRUE(level.has_value()) << failure.message;
    return level;
}

// Runs the program to its end; its standard output, or nullopt (the test failed) when it did not
// end with status 0.
std::optional<std::string> outputOf(const std::vector<std::string>& argv,
                                    const std::vector<support::EnvChange>& env,
                                    const fs::path& folder) {
    support::Child child;
    EXPECT_TRUE(child.start(argv, env, folder)) << argv[0];
    const std::optional<int> status = child.waitExit(kToolTimeout);
    const bool ended = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    EXPECT_TRUE(ended) << argv[0] << ": " << support::describeStatus(status) << "\n" << child.err();
    if (!ended) {
        return std::nullopt;
    }
    return child.out();
}

// The first line in which the traces differ, as "line N: A against B"; empty when they are the
// same.
std::string firstDifference(const std::string& got, const std::string& want) {
    const std::vector<std::string> a = support::lines(got);
    const std::vector<std::string> b = support::lines(want);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(the end)";
        const std::string right = i < b.size() ? b[i] : "(the end)";
        if (left != right) {
            return "line " + std::to_string(i + 1) + ": " + left + " against " + right;
        }
    }
    return "";
}

}  // namespace

TEST(TiledMap, EveryLevelAndEveryLevelTheLabSavesSurvivesDebiansTiled) {
    const std::string tiled = support::tiledProgram();
    if (tiled.empty()) {
        GTEST_SKIP() << "Tiled is not installed (scripts/setup.sh installs Debian's tiled)";
    }
    support::TempFolder folder;
    const fs::path walk = folder.file("walk.script");
    ASSERT_TRUE(support::writeFile(walk, kWalk));
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(LEVELS_DIR)) {
        if (entry.path().extension() != ".tmj") {
            continue;
        }
        ++levels;
        const std::string name = entry.path().stem().string();
        const std::optional<Level> shipped = readLevel(entry.path());
        ASSERT_TRUE(shipped.has_value()) << name;
        const fs::path saved = folder.file(name + "-saved.tmj");
        std::string error;
        ASSERT_TRUE(saveLevelFile(*shipped, saved.string(), error)) << error;
        for (const fs::path& map : {entry.path(), saved}) {
            SCOPED_TRACE(map.filename().string());
            const fs::path exported = folder.file(map.stem().string() + "-tiled.json");
            // Tiled keeps its settings in the home folder: the test's own, not the user's.
            ASSERT_TRUE(outputOf({tiled, "--export-map", "json", map.string(), exported.string()},
                                 {{"QT_QPA_PLATFORM", "offscreen"}, {"HOME", folder.path.string()}},
                                 folder.path));
            const std::optional<Level> back = readLevel(exported);
            ASSERT_TRUE(back.has_value()) << support::readFile(exported);
            support::expectSameLevel(*back, *shipped);

            const std::vector<support::EnvChange> headless{{"SDL_VIDEODRIVER", "dummy"}};
            const std::optional<std::string> original = outputOf(
                {REPLAY_BINARY, "--level", map.string(), walk.string()}, headless, folder.path);
            const std::optional<std::string> afterTiled =
                outputOf({REPLAY_BINARY, "--level", exported.string(), walk.string()}, headless,
                         folder.path);
            ASSERT_TRUE(original && afterTiled);
            EXPECT_EQ(firstDifference(*afterTiled, *original), "");
        }
    }
    EXPECT_EQ(levels, 6);
}
