// Screenshots as PNG files that any decoder (here zlib plus the PNG rules) reads back
// pixel for pixel.
#include "PngRead.h"

#include "host/sdl/Png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using qf::sdl::encodePng;
using qf::sdl::writePng;

namespace {

// Each channel has its own formula, so swapped channels, rows or columns show up as wrong values.
// The pixel at x 1, y 2 is 39, 233, 15. Larger values wrap to a byte: x 7, y 0 gives 259, stored
// as 3.
std::vector<std::uint8_t> pattern(int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>((y * w + x) * 3);
            rgb[i] = static_cast<std::uint8_t>(x * 37 + y);
            rgb[i + 1] = static_cast<std::uint8_t>(255 - y * 11);
            rgb[i + 2] = static_cast<std::uint8_t>((x ^ y) * 5);
        }
    return rgb;
}

} // namespace

TEST(Png, RoundTripsEveryPixel) {
    // From a single pixel through odd widths to a whole window of 450x800.
    const int sizes[][2] = {{1, 1}, {3, 2}, {17, 9}, {450, 800}};
    for (auto& s : sizes) {
        std::vector<std::uint8_t> rgb = pattern(s[0], s[1]);
        Picture p;
        ASSERT_EQ(decodePng(encodePng(s[0], s[1], rgb), p), "") << s[0] << "x" << s[1];
        EXPECT_EQ(p.width, s[0]);
        EXPECT_EQ(p.height, s[1]);
        EXPECT_EQ(p.rgb, rgb) << s[0] << "x" << s[1];
    }
}

TEST(Png, FlatScreensCompressWell) {
    // 1,080,000 bytes of one value, so the limit below asks for a file at least 135 times smaller.
    std::vector<std::uint8_t> white(450 * 800 * 3, 255);
    EXPECT_LT(encodePng(450, 800, white).size(), 8000u);
}

TEST(Png, WriteReplacesTheFileWhole) {
    std::string path = testing::TempDir() + "/qf-png-test.png";
    // A file left by an earlier run could otherwise be read back in place of the new one.
    std::remove(path.c_str());
    ASSERT_EQ(writePng(path, 17, 9, pattern(17, 9)), "");
    Picture p;
    ASSERT_EQ(readPng(path, p), "");
    EXPECT_EQ(p.rgb, pattern(17, 9));
    EXPECT_FALSE(std::ifstream(path + ".part")) << "no half-written file left behind";
    std::remove(path.c_str());
}

TEST(Png, BadRequestsSayWhatIsWrong) {
    EXPECT_NE(writePng(testing::TempDir() + "/x.png", 0, 5, {}), "");
    // A 2x2 picture needs 12 bytes and gets 5.
    EXPECT_NE(writePng(testing::TempDir() + "/x.png", 2, 2, std::vector<std::uint8_t>(5)), "");
    // Three bytes are right for one pixel, so the folder is all that is wrong here, and the
    // message must name the path.
    std::string e = writePng("/nonexistent-folder/shot.png", 1, 1, {1, 2, 3});
    EXPECT_NE(e.find("/nonexistent-folder/shot.png"), std::string::npos) << e;
}
