#include "texture.h"

#include "files.h"
#include "render_fixture.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr int kFrame = 40;                            // pixels, one sprite frame's width and height
constexpr int kSheetWidth = 120;                      // pixels, three frames side by side
constexpr Uint32 kBackground = 0xff0a141e;            // ARGB, the colour every test clears to
constexpr char kSheetPath[] = "textures/player.png";  // relative to the build folder
constexpr auto kPipePoll = std::chrono::milliseconds(1);  // how often the pipe writer retries

// The colour of the generated sheet at (x, y): every pixel distinct in x and y, opaque, and
// never the background, so a copy from the wrong place shows.
Uint32 sheetPixel(int x, int y) {
    const Uint32 red = static_cast<Uint32>(x * 2) & 0xffu;
    const Uint32 green = static_cast<Uint32>(y * 6) & 0xffu;
    return 0xff00005au | red << 16 | green << 8;
}

// Standard output while `action` runs, at the file-descriptor level. What the action left in
// stdio's buffer without flushing is reported apart, as `unflushed`.
struct Output {
    std::string flushed;
    std::string unflushed;
};

std::string drain(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

template <typename Action>
Output captureStdout(Action action) {
    std::fflush(stdout);
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const int saved = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    action();
    Output out;
    out.flushed = drain(ends[0]);
    std::fflush(stdout);
    out.unflushed = drain(ends[0]);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(ends[0]);
    return out;
}

// Reports when SDL frees one given block: SDL_DestroyTexture ends by freeing the texture's
// own allocation. The replacement calls through to SDL's allocator, so it can come and go
// while blocks are live.
class FreeWatch {
  public:
    explicit FreeWatch(void* block) {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &originalFree);
        watched = block;
        freed = false;
        SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, recordingFree);
    }
    ~FreeWatch() {
        SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, originalFree);
        watched = nullptr;
    }
    FreeWatch(const FreeWatch&) = delete;
    FreeWatch& operator=(const FreeWatch&) = delete;

    bool hasFreed() const { return freed; }

  private:
    static void recordingFree(void* block) {
        if (block != nullptr && block == watched) {
            freed = true;
        }
        originalFree(block);
    }

    static inline std::atomic<void*> watched{nullptr};
    static inline std::atomic<bool> freed{false};
    static inline SDL_free_func originalFree = nullptr;
    SDL_malloc_func malloc_ = nullptr;
    SDL_calloc_func calloc_ = nullptr;
    SDL_realloc_func realloc_ = nullptr;
};

// A window on the dummy driver with SDL's software renderer, a wrapper bound to the
// renderer slot, and a private folder for generated images.
class TextureTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(video.window, nullptr);
        ASSERT_NE(video.renderer, nullptr);
        wrapper.setRenderer(&video.renderer);
        ASSERT_FALSE(folder.path.empty());
    }

    // Writes a sheet of w x h pixels coloured by sheetPixel and returns its path.
    std::string makeSheet(const std::string& name, int w, int h) {
        render::Picture sheet(w, h, kBackground);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                sheet.set(x, y, sheetPixel(x, y));
            }
        }
        const std::string path = folder.file(name);
        EXPECT_TRUE(support::savePng(sheet, path));
        return path;
    }

    // Loads into the wrapper and returns what it wrote; all of it must have been flushed.
    std::string load(const std::string& path) { return loadInto(wrapper, path); }

    static std::string loadInto(VantuTexture& target, const std::string& path) {
        const Output out = captureStdout([&] { target.loadTexture(path); });
        EXPECT_EQ(out.unflushed, "") << "left unflushed by loading " << path;
        return out.flushed + out.unflushed;
    }

    void clear() { render::clearTo(video.renderer, kBackground); }

    void expectEmpty() {
        EXPECT_EQ(wrapper.texture, nullptr);
        EXPECT_EQ(wrapper.getWidth(), 0);
        EXPECT_EQ(wrapper.getHeight(), 0);
        EXPECT_EQ(wrapper.width, 0);
        EXPECT_EQ(wrapper.height, 0);
    }

    // An empty wrapper's render fails inside the renderer: the screen stays cleared.
    void expectRenderDrawsNothing() {
        clear();
        SDL_Rect dst{0, 0, kFrame, kFrame};
        SDL_Rect clip{kFrame, 0, kFrame, kFrame};
        wrapper.render(&dst, &clip);
        EXPECT_TRUE(render::samePicture(render::readWindow(video.renderer),
                                        render::windowPicture(kBackground)));
    }

    render::TestWindow video;
    VantuTexture wrapper;
    render::TempFolder folder{"texture"};
};

TEST_F(TextureTest, ConstructedEmpty) {
    VantuTexture fresh;
    EXPECT_EQ(fresh.texture, nullptr);
    EXPECT_EQ(fresh.getWidth(), 0);
    EXPECT_EQ(fresh.getHeight(), 0);
}

TEST_F(TextureTest, LoadsThePlayerSheetWithItsSize) {
    EXPECT_EQ(load(kSheetPath), "");
    EXPECT_NE(wrapper.texture, nullptr);
    EXPECT_EQ(wrapper.getWidth(), kSheetWidth);
    EXPECT_EQ(wrapper.getHeight(), kFrame);
    EXPECT_EQ(wrapper.width, kSheetWidth);
    EXPECT_EQ(wrapper.height, kFrame);
}

// Sizes the player's clips do not fit: each loads with its own size, and drawing the three
// clips from it is harmless.
TEST_F(TextureTest, SheetsSmallerThanThePlayersLoadWithTheirOwnSize) {
    struct Case {
        int w;
        int h;
    };
    const Case cases[] = {{1, 1}, {40, 40}, {60, 20}, {119, 40}, {120, 39}};
    for (const Case& c : cases) {
        const std::string path = makeSheet(
            "small-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h);
        EXPECT_EQ(load(path), "") << path;
        EXPECT_NE(wrapper.texture, nullptr) << path;
        EXPECT_EQ(wrapper.getWidth(), c.w) << path;
        EXPECT_EQ(wrapper.getHeight(), c.h) << path;
        clear();
        const SDL_Rect place{100, 100, kFrame, kFrame};
        for (int frame = 0; frame < 3; ++frame) {
            SDL_Rect dst = place;
            SDL_Rect clip{frame * kFrame, 0, kFrame, kFrame};
            wrapper.render(&dst, &clip);
        }
        // The first clip always reaches into the sheet, and SDL stretches the part it finds
        // over the whole destination: every pixel there comes from the sheet, and nothing is
        // drawn anywhere else.
        std::set<Uint32> sheetColours;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                sheetColours.insert(sheetPixel(x, y));
            }
        }
        const render::Picture drawn = render::readWindow(video.renderer);
        ASSERT_EQ(drawn.width, render::kWindowWidth) << path;
        int wrong = 0;
        for (int y = 0; y < drawn.height; ++y) {
            for (int x = 0; x < drawn.width; ++x) {
                const SDL_Point here{x, y};
                const bool inside = SDL_PointInRect(&here, &place) == SDL_TRUE;
                const bool fromSheet = sheetColours.count(drawn.at(x, y)) == 1;
                wrong += (inside ? fromSheet : drawn.at(x, y) == kBackground) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << path << ": pixels that are not the sheet's inside (100, 100, 40, "
                            << "40) or not the background outside it";
    }
}

// Whatever cannot be opened or decoded gets the one line and leaves the wrapper empty.
TEST_F(TextureTest, UnreadableImagesPrintCouldntLoadAndStayEmpty) {
    const std::string good = support::readFile(makeSheet("good.png", kSheetWidth, kFrame));
    ASSERT_GT(good.size(), 64u);
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const auto idatLength = static_cast<size_t>(static_cast<Uint8>(good[idat - 4])) << 24 |
                            static_cast<size_t>(static_cast<Uint8>(good[idat - 3])) << 16 |
                            static_cast<size_t>(static_cast<Uint8>(good[idat - 2])) << 8 |
                            static_cast<size_t>(static_cast<Uint8>(good[idat - 1]));
    ASSERT_GT(idatLength, 16u);
    std::string badWidth = good;
    badWidth[16] = static_cast<char>(badWidth[16] ^ 0x40);  // IHDR's width; its CRC now fails

    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", "empty.png", ""},
        {"text", "text.png", "This is not an image.\n"},
        {"signature only", "signature.png", good.substr(0, 8)},
        {"cut in the header", "header.png", good.substr(0, 20)},
        {"cut in the pixel data", "pixels.png", good.substr(0, idat + 4 + idatLength / 2)},
        {"header fails its check", "crc.png", badWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file(c.name);
        ASSERT_TRUE(support::writeFile(path, c.bytes));
        EXPECT_EQ(load(path), "Couldn't load " + path + "\n");
        expectEmpty();
        expectRenderDrawsNothing();
    }

    const std::string directory = folder.file("directory.png");
    ASSERT_TRUE(std::filesystem::create_directory(directory));
    EXPECT_EQ(load(directory), "Couldn't load " + directory + "\n");
    expectEmpty();
}

TEST_F(TextureTest, MissingFilePrintsThePathAsGiven) {
    const std::string paths[] = {"textures/missing.png", folder.file("missing.png"), "",
                                 "no such folder/with spaces.png"};
    for (const std::string& path : paths) {
        EXPECT_EQ(load(path), "Couldn't load " + path + "\n");
        expectEmpty();
    }
    expectRenderDrawsNothing();
}

// A renderer slot holding no renderer is the one way SDL's software renderer refuses a decoded
// image cleanly (it sets no limit on texture size). The surface is freed all the same: SDL's
// live allocation count returns to where it was.
TEST_F(TextureTest, RefusedTexturePrintsCouldntToCreateAndFreesTheSurface) {
    const std::string path = makeSheet("sheet.png", kSheetWidth, kFrame);
    SDL_Renderer* noRenderer = nullptr;
    wrapper.setRenderer(&noRenderer);

    const std::string message = "Couldn't to create texture from " + path + "\n";
    EXPECT_EQ(load(path), message);  // the first call also sets up SDL's error buffer
    expectEmpty();
    const int live = SDL_GetNumAllocations();
    EXPECT_EQ(load(path), message);
    expectEmpty();
    EXPECT_EQ(SDL_GetNumAllocations(), live);
}

TEST_F(TextureTest, RenderCopiesTheClipToTheDestination) {
    ASSERT_EQ(load(makeSheet("sheet.png", kSheetWidth, kFrame)), "");
    clear();
    // The destination lies over the sheet's third frame, so a copy that took its source from
    // the destination's position, or ignored the clip, shows.
    SDL_Rect dst{2 * kFrame, 0, kFrame, kFrame};
    SDL_Rect clip{kFrame, 0, kFrame, kFrame};
    wrapper.render(&dst, &clip);

    EXPECT_EQ(dst.x, 2 * kFrame);
    EXPECT_EQ(clip.x, kFrame);
    render::Picture expected = render::windowPicture(kBackground);
    for (int y = 0; y < kFrame; ++y) {
        for (int x = dst.x; x < dst.x + kFrame; ++x) {
            expected.set(x, y, sheetPixel(x - dst.x + clip.x, y));
        }
    }
    EXPECT_TRUE(render::samePicture(render::readWindow(video.renderer), expected));
}

TEST_F(TextureTest, ReloadReplacesTheImageAndDestroysTheOldTexture) {
    ASSERT_EQ(load(makeSheet("first.png", 40, 20)), "");
    SDL_Texture* first = wrapper.texture;
    ASSERT_NE(first, nullptr);
    const std::string second = makeSheet("second.png", 60, 30);

    FreeWatch watch(first);
    EXPECT_EQ(load(second), "");
    EXPECT_TRUE(watch.hasFreed());
    EXPECT_NE(wrapper.texture, nullptr);
    EXPECT_EQ(wrapper.getWidth(), 60);
    EXPECT_EQ(wrapper.getHeight(), 30);
}

TEST_F(TextureTest, FailedReloadLeavesItEmpty) {
    ASSERT_EQ(load(makeSheet("first.png", 40, 20)), "");
    FreeWatch watch(wrapper.texture);
    const std::string missing = folder.file("missing.png");
    EXPECT_EQ(load(missing), "Couldn't load " + missing + "\n");
    EXPECT_TRUE(watch.hasFreed());
    expectEmpty();
    expectRenderDrawsNothing();
}

// The new file is a pipe: whoever opens the writing end learns when the wrapper opened it
// for reading, and at that moment the old texture must already be gone. Nothing is written,
// so the load then fails.
TEST_F(TextureTest, ReloadDestroysTheOldTextureBeforeOpeningTheNewFile) {
    ASSERT_EQ(load(makeSheet("first.png", 40, 20)), "");
    const std::string pipe = folder.file("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    FreeWatch watch(wrapper.texture);
    std::atomic<bool> loadReturned{false};
    std::atomic<int> freedWhenOpened{-1};  // -1: the wrapper never opened the file
    std::thread writer([&] {
        while (!loadReturned) {
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                freedWhenOpened = watch.hasFreed() ? 1 : 0;
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(kPipePoll);
        }
    });
    const std::string out = load(pipe);
    loadReturned = true;
    writer.join();

    EXPECT_EQ(freedWhenOpened, 1);
    EXPECT_EQ(out, "Couldn't load " + pipe + "\n");
    expectEmpty();
}

TEST_F(TextureTest, FreeEmptiesAndASecondFreeChangesNothing) {
    SDL_ClearError();
    wrapper.free();
    expectEmpty();
    EXPECT_STREQ(SDL_GetError(), "") << "free on an empty wrapper called into SDL";

    ASSERT_EQ(load(makeSheet("sheet.png", kSheetWidth, kFrame)), "");
    FreeWatch watch(wrapper.texture);
    wrapper.free();
    EXPECT_TRUE(watch.hasFreed());
    expectEmpty();

    SDL_ClearError();
    wrapper.free();
    expectEmpty();
    EXPECT_STREQ(SDL_GetError(), "") << "the second free called into SDL";
    expectRenderDrawsNothing();
}

// The texture outlives its wrapper and goes with the renderer.
TEST_F(TextureTest, DestroyingALoadedWrapperKeepsItsTexture) {
    const std::string path = makeSheet("sheet.png", kSheetWidth, kFrame);
    SDL_Texture* texture = nullptr;
    {
        VantuTexture scoped;
        scoped.setRenderer(&video.renderer);
        ASSERT_EQ(loadInto(scoped, path), "");
        texture = scoped.texture;
        ASSERT_NE(texture, nullptr);
    }
    FreeWatch watch(texture);
    int w = 0;
    int h = 0;
    EXPECT_EQ(SDL_QueryTexture(texture, nullptr, nullptr, &w, &h), 0) << SDL_GetError();
    EXPECT_EQ(w, kSheetWidth);
    EXPECT_EQ(h, kFrame);

    clear();
    SDL_Rect clip{0, 0, kFrame, kFrame};
    EXPECT_EQ(SDL_RenderCopy(video.renderer, texture, &clip, &clip), 0) << SDL_GetError();
    EXPECT_EQ(render::readWindow(video.renderer).at(0, 0), sheetPixel(0, 0));

    EXPECT_FALSE(watch.hasFreed());
    SDL_DestroyRenderer(video.renderer);
    video.renderer = nullptr;
    EXPECT_TRUE(watch.hasFreed());
}

}  // namespace
