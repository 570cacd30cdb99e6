#include "backends/sdl/SdlImageDecoder.h"

#include "backends/LogCapture.h"
#include "backends/TempFolder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace pv {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small picture with every channel varying, alpha included, so a swapped channel shows.
RgbaImage Gradient(int w, int h) {
    RgbaImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.pixels.push_back(static_cast<std::uint8_t>(x * 40));
            image.pixels.push_back(static_cast<std::uint8_t>(y * 50));
            image.pixels.push_back(static_cast<std::uint8_t>(255 - x * 20));
            image.pixels.push_back(static_cast<std::uint8_t>(55 + y * 40));
        }
    return image;
}

TEST(SdlImageDecoder, DecodesThePngItWrote) {
    test::TempFolder folder;
    const RgbaImage original = Gradient(6, 5);
    const auto path = folder.Path() / "shot.png";
    ASSERT_TRUE(SdlImageDecoder::WritePng(original, path));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shot.png.partial"));

    const auto decoded = SdlImageDecoder().Decode(ReadFile(path));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 6);
    EXPECT_EQ(decoded->height, 5);
    EXPECT_EQ(decoded->pixels, original.pixels);
}

TEST(SdlImageDecoder, DecodesJpeg) {
    test::TempFolder folder;
    RgbaImage orange{8, 8, {}};
    for (int i = 0; i < 64; ++i)
        orange.pixels.insert(orange.pixels.end(), {240, 130, 20, 255});
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(orange.pixels.data(), 8, 8, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    const auto path = folder.Path() / "orange.jpg";
    ASSERT_EQ(IMG_SaveJPG(s, path.string().c_str(), 95), 0);
    SDL_FreeSurface(s);

    const auto decoded = SdlImageDecoder().Decode(ReadFile(path));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 8);
    EXPECT_NEAR(decoded->pixels[0], 240, 6);
    EXPECT_NEAR(decoded->pixels[1], 130, 6);
    EXPECT_NEAR(decoded->pixels[2], 20, 6);
    EXPECT_EQ(decoded->pixels[3], 255);
}

TEST(SdlImageDecoder, BadBytesGiveNoneAndOneLine) {
    test::TempFolder folder;
    const auto path = folder.Path() / "real.png";
    ASSERT_TRUE(SdlImageDecoder::WritePng(Gradient(4, 4), path));
    const auto real = ReadFile(path);

    // A header that claims a picture of 100000 x 1 pixels.
    std::vector<std::uint8_t> huge(real.begin(), real.begin() + 33);
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"cut-off png", std::vector<std::uint8_t>(real.begin(), real.begin() + 40)},
        {"enormous png", huge},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xD9}},
    };
    for (const auto& [what, bytes] : cases) {
        test::LogCapture log;
        EXPECT_FALSE(SdlImageDecoder().Decode(bytes)) << what;
        EXPECT_EQ(log.Errors().size(), 1u) << what;
    }
}

TEST(SdlImageDecoder, WritingToAMissingFolderFailsCleanly) {
    test::LogCapture log;
    EXPECT_FALSE(SdlImageDecoder::WritePng(Gradient(2, 2), "/nonexistent-folder/x.png"));
    EXPECT_FALSE(SdlImageDecoder::WritePng(RgbaImage{}, "/tmp/never.png"));
    EXPECT_EQ(log.Errors().size(), 2u);
}

} // namespace
} // namespace pv
