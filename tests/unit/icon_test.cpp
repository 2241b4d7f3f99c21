#include <gtest/gtest.h>

#include <array>

#include "icon/ico_file.h"
#include "icon/icon_pixels.h"

namespace qm {
namespace {

std::array<int, 4> pixel(const std::vector<std::uint8_t>& px, std::uint32_t size, std::uint32_t x,
                         std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(IconPixels, KnownPixelsAt64) {
    const auto px = icon_pixels(64);
    struct Case {
        std::uint32_t x, y;
        std::array<int, 4> rgba;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}},            // outside the rounded corner
        {32, 5, {61, 144, 247, 255}},    // row colour
        {20, 20, {192, 224, 246, 255}},  // upper bar
        {30, 40, {255, 255, 255, 255}},  // lower bar
        {47, 40, {47, 175, 202, 255}},   // inside the lower dot
        {41, 22, {54, 159, 225, 255}},   // inside the upper dot: the row colour again
        {21, 22, {191, 224, 245, 255}},  // same row, on the upper bar
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixel(px, 64, c.x, c.y), c.rgba) << c.x << "," << c.y;
    }
}

TEST(IconPixels, AlwaysSizeSquaredTimesFour) {
    for (std::uint32_t n : {0u, 1u, 16u, 24u, 48u, 128u, 256u}) {
        EXPECT_EQ(icon_pixels(n).size(), static_cast<std::size_t>(n) * n * 4) << n;
    }
    // The four corners are transparent at every size large enough to round them.
    for (std::uint32_t n : {16u, 256u}) {
        const auto px = icon_pixels(n);
        EXPECT_EQ(pixel(px, n, 0, 0)[3], 0);
        EXPECT_EQ(pixel(px, n, n - 1, n - 1)[3], 0);
        EXPECT_EQ(pixel(px, n, n / 2, n / 2)[3], 255);
    }
}

std::uint32_t u32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

TEST(IcoFile, BottomUpBgraEntriesWithAndMask) {
    const std::string ico = ico_file_bytes({16, 256});
    ASSERT_GE(ico.size(), 6u + 32u);
    EXPECT_EQ(ico[2], 1);  // type icon
    EXPECT_EQ(ico[4], 2);  // two images
    EXPECT_EQ(static_cast<std::uint8_t>(ico[6 + 16]), 0);  // 256 is written as 0
    const std::uint32_t size16 = u32(ico, 6 + 8), offset16 = u32(ico, 6 + 12);
    EXPECT_EQ(size16, 40u + 16 * 16 * 4 + 4 * 16);
    EXPECT_EQ(u32(ico, offset16 + 8), 32u);  // height doubled for the mask
    // The first stored row is the bottom row; compare one pixel in BGRA order.
    const auto px = icon_pixels(16);
    const std::size_t first = offset16 + 40 + 8 * 4;  // bottom row, x = 8
    const auto p = pixel(px, 16, 8, 15);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[first]), p[2]);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[first + 2]), p[0]);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[first + 3]), p[3]);
    // The AND mask is all zero.
    const std::string mask = ico.substr(offset16 + 40 + 16 * 16 * 4, 4 * 16);
    EXPECT_EQ(mask, std::string(64, '\0'));
    EXPECT_EQ(u32(ico, 6 + 16 + 12), offset16 + size16);
}

}  // namespace
}  // namespace qm
