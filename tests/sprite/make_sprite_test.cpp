// The sprite-sheet generator as a user runs it: its command line, and what it writes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSheetWidth = 120;  // pixels: three 40 x 40 frames side by side
constexpr int kSheetHeight = 40;  // pixels

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MakeSprite : public ::testing::Test {
  protected:
    fs::path folder;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "make-sprite-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directory(folder / "work");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the tool in `work/` with the arguments, already quoted for the shell.
    Outcome run(const std::string& arguments) {
        const std::string command = "cd '" + (folder / "work").string() + "' && '" +
                                    PLATFORM_MAKE_SPRITE + "' " + arguments + " >'" +
                                    (folder / "out").string() + "' 2>'" +
                                    (folder / "err").string() + "'";
        const int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(folder / "out"),
                       readAll(folder / "err")};
    }

    // Names of what the working folder holds.
    std::string listing() {
        std::string names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder / "work")) {
            names += entry.path().filename().string() + " ";
        }
        return names;
    }
};

TEST_F(MakeSprite, HelpAndMistypedOptionsWriteNothing) {
    struct Case {
        const char* arguments;
        int status;
        const char* message;  // expected on stderr, or on stdout for --help
    };
    const Case cases[] = {
        {"--help", 0, "usage: make-sprite [FILE]"},
        {"-h", 2, "make-sprite: unknown option -h"},
        {"--out=sheet.png", 2, "make-sprite: unknown option --out=sheet.png"},
        {"-", 2, "make-sprite: unknown option -"},
        {"a.png b.png", 2, "make-sprite: one file name at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        const std::string& shown = c.status == 0 ? result.out : result.err;
        EXPECT_EQ(shown.rfind(c.message, 0), 0u) << shown;
        if (c.status != 0) {
            EXPECT_NE(result.err.find("usage: make-sprite [FILE]"), std::string::npos);
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(listing(), "");
    }
}

TEST_F(MakeSprite, WritesTheSheetUnderItsNameAndNothingElse) {
    const fs::path sheet = folder / "work" / "sheet.png";
    std::ofstream(sheet) << "an older sheet";
    const Outcome result = run("sheet.png");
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
    fs::create_directory(folder / "work" / "textures");
    const Outcome result = run("");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "work" / "textures" / "player.png"));
}

// A failed write names the file and the reason, and leaves neither a partial sheet nor a
// temporary file; a link or a device is not replaced by the rename.
TEST_F(MakeSprite, FailedWritesLeaveEverythingAsItWas) {
    fs::create_symlink("elsewhere.png", folder / "work" / "link.png");
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"missing/sheet.png", "make-sprite: cannot write missing/sheet.png: No such file"},
        {"link.png", "make-sprite: cannot write link.png: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_EQ(listing(), "link.png ");
        EXPECT_TRUE(fs::is_symlink(folder / "work" / "link.png"));
    }
}

}  // namespace
