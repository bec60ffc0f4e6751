#include "common/png_file.h"

#include "picture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

// --frames' encoder keeps every pixel: random colours in a picture whose rows lie further apart
// than its width, read back as the same opaque colours, each channel where it was.
TEST(FastPng, ReadsBackAsThePixelsGiven) {
    constexpr int kWidth = 97;
    constexpr int kHeight = 53;
    constexpr int kPitchPixels = kWidth + 3;
    std::mt19937 random(23);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(kPitchPixels) * kHeight);
    support::Picture expected(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kPitchPixels; ++x) {
            // The alpha byte is not the picture's: the frames are opaque.
            const std::uint32_t colour = static_cast<std::uint32_t>(random());
            rows[static_cast<std::size_t>(y) * kPitchPixels + x] = colour;
            expected.set(x, y, colour | 0xFF000000u);
        }
    }
    support::TempFolder folder("fast-png");
    const std::string path = (folder.path / "frame.png").string();
    std::string reason;
    ASSERT_TRUE(saveFastPng(rows.data(), kWidth, kHeight, kPitchPixels * 4, path, reason))
        << reason;
    std::string error;
    const std::optional<support::Picture> read = support::loadPng(path, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->width, kWidth);
    ASSERT_EQ(read->height, kHeight);
    EXPECT_TRUE(read->pixels == expected.pixels);

    EXPECT_FALSE(saveFastPng(rows.data(), kWidth, kHeight, kPitchPixels * 4,
                             (folder.path / "missing" / "frame.png").string(), reason));
    EXPECT_EQ(reason, "No such file or directory");
}
