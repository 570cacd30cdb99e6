/*
 * Builds tiny RGBA pictures by hand, shrinks them and compares single pixels with means worked out
 * on paper. The cases cover whole blocks, transparency, uneven ratios and target sizes that must
 * leave the picture alone.
 */
#include "engine/render/ImageScale.h"

#include <gtest/gtest.h>

#include <array>

using namespace pv;

namespace {

RgbaImage Filled(int width, int height, std::array<std::uint8_t, 4> rgba) {
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    return image;
}

void SetPixel(RgbaImage& image, int x, int y, std::array<std::uint8_t, 4> rgba) {
    // Pixels lie row by row, four bytes each, so in a picture 4 wide (1, 1) starts at byte 20.
    // Coordinates are not checked.
    std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + (y * image.width + x) * 4);
}

std::array<int, 4> Pixel(const RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(ImageScale, EachPixelIsTheMeanOfTheBlockItCovers) {
    RgbaImage image = Filled(4, 2, {0, 0, 0, 255});
    SetPixel(image, 0, 0, {200, 100, 40, 255});
    SetPixel(image, 1, 1, {200, 100, 40, 255});
    // Each target pixel covers a 2 x 2 block. Two of the left block's four pixels are 200, so its
    // red is 400 / 4 = 100.
    const RgbaImage half = ImageScale::Shrink(image, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(Pixel(half, 0, 0), (std::array<int, 4>{100, 50, 20, 255}));
    EXPECT_EQ(Pixel(half, 1, 0), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(ImageScale, ClearPixelsLendNoColourToTheirNeighbours) {
    // Half opaque red, half clear black: the edge of a tile picture over nothing.
    RgbaImage image = Filled(2, 1, {0, 0, 0, 0});
    SetPixel(image, 0, 0, {255, 0, 0, 255});
    // Colour is weighted by alpha, so red stays 255 where a plain mean would halve it. Alpha
    // itself is averaged: 127.5, rounded to 128.
    EXPECT_EQ(Pixel(ImageScale::Shrink(image, 1, 1), 0, 0), (std::array<int, 4>{255, 0, 0, 128}));
}

TEST(ImageScale, UnevenRatiosShareTheMiddlePixel) {
    RgbaImage image = Filled(3, 1, {0, 0, 0, 255});
    SetPixel(image, 0, 0, {90, 90, 90, 255});
    SetPixel(image, 1, 0, {60, 60, 60, 255});
    const RgbaImage out = ImageScale::Shrink(image, 2, 1);
    // The first target pixel covers the first source pixel and half of the second.
    EXPECT_EQ(Pixel(out, 0, 0)[0], 80);
    // Each target is 1.5 source pixels wide: (90 + 30) / 1.5 = 80 on the left, (30 + 0) / 1.5 = 20
    // here.
    EXPECT_EQ(Pixel(out, 1, 0)[0], 20);
}

TEST(ImageScale, SizesThatDoNotShrinkGiveThePictureBack) {
    const RgbaImage image = Filled(4, 4, {1, 2, 3, 4});
    // 8x2 counts as not shrinking because one side grows, even though the other gets smaller.
    for (const auto& [w, h] : {std::pair{4, 4}, std::pair{8, 2}, std::pair{0, 2}, std::pair{2, -1}}) {
        const RgbaImage out = ImageScale::Shrink(image, w, h);
        EXPECT_EQ(out.width, 4) << w << "x" << h;
        EXPECT_EQ(out.pixels, image.pixels) << w << "x" << h;
    }
    const RgbaImage fit = ImageScale::ShrinkToFit(Filled(240, 120, {9, 9, 9, 255}), 128);
    EXPECT_EQ(fit.width, 128);
    EXPECT_EQ(fit.height, 64);
}
