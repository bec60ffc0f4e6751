// The replay tool's ghost: a second script's path drawn under the script's own in --png.
#include "picture.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace replay_test;

namespace {

constexpr Uint32 kGhostColour = 0xFF00A0FF;  // ARGB: the ghost's path, light blue

std::optional<support::Picture> loadPicturePng(const fs::path& path) {
    std::string error;
    std::optional<support::Picture> picture = support::loadPng(path, &error);
    EXPECT_TRUE(picture) << error;
    return picture;
}

}  // namespace

// The game's standing jump against the same jump with a higher take-off speed: each path
// passes through every corner its own run gives, the ghost's wherever the script's is not.
TEST_F(ReplayTool, PngDrawsTheGhostWhereItsOwnRunPutsIt) {
    const std::string game = "60 -\n1 RJ\n60 R\n";
    const std::string higher = "60 -\nset jumpSpeed 700\n1 RJ\n60 R\n";
    const fs::path ghostScript = work / "game.script";
    writeFile(ghostScript, game);
    const fs::path png = work / "ghost.png";
    const ToolRun result =
        run("--png " + quote(png) + " --ghost " + quote(ghostScript) + " " + quote(script(higher)));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Frame> own = parseCsv(result.out);
    const std::vector<Frame> ghost = parseCsv(run(quote(ghostScript)).out);
    ASSERT_EQ(own.size(), 121u);
    ASSERT_EQ(ghost.size(), 121u);
    const std::optional<support::Picture> picture = loadPicturePng(png);
    ASSERT_TRUE(picture);
    int ghostOnly = 0;
    for (const Frame& f : own) {
        EXPECT_EQ(picture->at(f.posX, f.posY), kPathColour) << "frame " << f.frame;
    }
    for (const Frame& f : ghost) {
        const Uint32 pixel = picture->at(f.posX, f.posY);
        EXPECT_TRUE(pixel == kGhostColour || pixel == kPathColour) << "frame " << f.frame;
        ghostOnly += pixel == kGhostColour ? 1 : 0;
    }
    // The two part at the take-off: the ghost rises the game's 152 pixels, its top drawn in its
    // colour and nothing of it above.
    EXPECT_GT(ghostOnly, 40);
    int ghostTop = ghost[59].posY;
    for (std::size_t i = 59; i < ghost.size(); ++i) {
        ghostTop = std::min(ghostTop, ghost[i].posY);
    }
    EXPECT_EQ(ghost[59].posY - ghostTop, 152);
    bool ghostAtTop = false;
    for (int x = 0; x < kLevelWidth; ++x) {
        ghostAtTop = ghostAtTop || picture->at(x, ghostTop) == kGhostColour;
        EXPECT_NE(picture->at(x, ghostTop - 1), kGhostColour) << "x " << x;
    }
    EXPECT_TRUE(ghostAtTop);

    // Without the ghost, the same script's picture has no ghost colour at all.
    const fs::path plain = work / "plain.png";
    ASSERT_EQ(run("--png " + quote(plain) + " " + quote(script(higher))).status, 0);
    const std::optional<support::Picture> alone = loadPicturePng(plain);
    ASSERT_TRUE(alone);
    for (int y = 0; y < kLevelHeight; ++y) {
        for (int x = 0; x < kLevelWidth; ++x) {
            ASSERT_NE(alone->at(x, y), kGhostColour) << x << ", " << y;
        }
    }
}

TEST_F(ReplayTool, RefusesABadGhost) {
    const std::string good = quote(script("5 R\n"));
    const fs::path bad = work / "bad.script";
    writeFile(bad, "5 R\nset gravity x\n");
    const fs::path okGhost = work / "ghost.script";
    writeFile(okGhost, "5 L\n");
    const std::string png = " --png " + quote(work / "p.png");
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"--ghost " + quote(bad) + " " + good, kStatusBadInput,
         "--ghost draws into the picture, so it needs --png (see --help)"},
        {"--ghost " + quote(bad) + png + " " + good, kStatusBadInput,
         bad.string() + ":2: gravity value 'x' is not a whole number"},
        {"--ghost " + quote(work / "missing.script") + png + " " + good, kStatusFailure,
         "cannot open ghost script '" + (work / "missing.script").string() +
             "': No such file or directory"},
        {"--ghost " + quote(okGhost) + " --png " + quote(okGhost) + " " + good, kStatusBadInput,
         "--png '" + okGhost.string() + "' is the ghost script '" + okGhost.string() +
             "'; an output never replaces an input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "platform-replay: " + c.message + "\n");
        EXPECT_FALSE(fs::exists(work / "p.png"));
    }
    EXPECT_EQ(support::readFile(okGhost), "5 L\n");
}
