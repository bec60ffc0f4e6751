// The sprite-sheet generator as a user runs it: its command line, and what it writes.
// The sprite-sheet generator as a user runs it: its command line, and what it writes.
#include "child.h"
#include "temp_folder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSheetWidth = 120;  // pixels: three 40 x 40 frames side by side
constexpr int kSheetHeight = 40;  // pixels
constexpr support::Millis kRunTimeout{10000};
constexpr int kStatusFailure = 4;  // exit status of a sheet that cannot be written

struct Outcome {
    int status;  // the exit status, or -1 when it did not exit in time
    std::string out;
    std::string err;
};

class MakeSprite : public ::testing::Test {
  protected:
    support::TempFolder folder{"make-sprite"};

    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        fs::create_directory(folder.file("work"));
    }

    // Runs the tool in `work/` with the arguments.
    Outcome run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{PLATFORM_MAKE_SPRITE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        support::Child child;
        if (!child.start(argv, {}, folder.file("work"))) {
            ADD_FAILURE() << "make-sprite did not start";
            return Outcome{-1, "", ""};
        }
        const std::optional<int> status = child.waitExit(kRunTimeout);
        const bool exited = status.has_value() && WIFEXITED(*status);
        return Outcome{exited ? WEXITSTATUS(*status) : -1, child.out(), child.err()};
    }

    // Names of what the working folder holds, in order, hidden ones too.
    std::string listing() {
        std::string text;
        for (const std::string& name : support::namesIn(folder.file("work"))) {
            text += name + " ";
        }
        return text;
    }
};

TEST_F(MakeSprite, HelpAndMistypedOptionsWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;  // expected on stderr, or on stdout for --help
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: make-sprite [OPTION]... [FILE]"},
        {{"-h"}, 0, "Usage: make-sprite [OPTION]... [FILE]"},
        {{"--out=sheet.png"}, 2, "make-sprite: unknown option '--out=sheet.png' (see --help)"},
        {{"-x"}, 2, "make-sprite: unknown option '-x' (see --help)"},
        {{"-"}, 2, "make-sprite: the sheet is written to a file, not to standard output (-)"},
        {{"a.png", "b.png"}, 2, "make-sprite: more than one file name: 'a.png' and 'b.png'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        const std::string& shown = c.status == 0 ? result.out : result.err;
        EXPECT_EQ(shown.rfind(c.message, 0), 0u) << shown;
        if (c.status != 0) {
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(listing(), "");
    }
}

TEST_F(MakeSprite, WritesTheSheetUnderItsNameAndNothingElse) {
    const fs::path sheet = folder.file("work") / "sheet.png";
    std::ofstream(sheet) << "an older sheet";
    const Outcome result = run({"sheet.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(listing(), "sheet.png ");
    SDL_Surface* image = IMG_Load(sheet.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, kSheetWidth);
    EXPECT_EQ(image->h, kSheetHeight);
    SDL_FreeSurface(image);
}

TEST_F(MakeSprite, WithoutAFileNameWritesTheGamesSheetPath) {
    fs::create_directory(folder.file("work") / "textures");
    const Outcome result = run({});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(folder.file("work") / "textures" / "player.png"));
}

// A failed write names the file and the reason, and leaves neither a partial sheet nor a
// temporary file; a device is written in place, not replaced by the rename, and a folder is
// refused.
TEST_F(MakeSprite, FailedWritesLeaveEverythingAsItWas) {
    fs::create_symlink("/dev/full", folder.file("work") / "full.png");
    fs::create_directory(folder.file("work") / "dir.png");
    struct Case {
        const char* argument;
        const char* message;
    };
    const Case cases[] = {
        {"missing/sheet.png", "make-sprite: cannot write missing/sheet.png: No such file"},
        {"full.png", "make-sprite: cannot write full.png: No space left on device"},
        {"dir.png", "make-sprite: cannot write dir.png: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const Outcome result = run({c.argument});
        EXPECT_EQ(result.status, kStatusFailure);
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_EQ(listing(), "dir.png full.png ");
        EXPECT_TRUE(fs::is_symlink(folder.file("work") / "full.png"));
        EXPECT_TRUE(fs::is_empty(folder.file("work") / "dir.png"));
    }
}

// Through a link the sheet is written to the file the link names, and the link stays.
TEST_F(MakeSprite, ALinkIsFollowedAndKept) {
    fs::create_symlink("elsewhere.png", folder.file("work") / "link.png");
    const Outcome result = run({"link.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(listing(), "elsewhere.png link.png ");
    EXPECT_TRUE(fs::is_symlink(folder.file("work") / "link.png"));
    SDL_Surface* image = IMG_Load((folder.file("work") / "elsewhere.png").c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, kSheetWidth);
    SDL_FreeSurface(image);
}

}  // namespace
