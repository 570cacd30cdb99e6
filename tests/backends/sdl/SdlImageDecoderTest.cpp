/*
 * Decodes PNG and JPEG bytes into RGBA pixels, writes PNG files, and refuses damaged input with
 * one logged error. Test pictures are made on the spot: PNGs by the decoder's own writer, colour
 * JPEGs by SDL_image, grey ones by libjpeg. They are then decoded from bytes in memory and
 * compared, exactly for PNG and within a tolerance for JPEG. A cover size set beforehand lets a
 * large JPEG come out smaller.
 */
#include "backends/sdl/SdlImageDecoder.h"

#include "backends/LogCapture.h"
#include "backends/TempFolder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pv {
namespace {

// Binary mode matters: a text mode could change line-end bytes inside the picture.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small picture with every channel varying, alpha included, so a swapped channel shows.
RgbaImage Gradient(int w, int h) {
    RgbaImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The factors keep the sizes used here from wrapping round a byte: at x = 5 red is 200
            // and blue 155, at y = 4 green is 200 and alpha 215.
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
    // No half-written file may be left under this name once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shot.png.partial"));

    const auto decoded = SdlImageDecoder().Decode(ReadFile(path));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 6);
    EXPECT_EQ(decoded->height, 5);
    // PNG loses nothing, so every byte must match, alpha included.
    EXPECT_EQ(decoded->pixels, original.pixels);
}

TEST(SdlImageDecoder, DecodesJpeg) {
    test::TempFolder folder;
    RgbaImage orange{8, 8, {}};
    for (int i = 0; i < 64; ++i)
        orange.pixels.insert(orange.pixels.end(), {240, 130, 20, 255});
    // The surface borrows the vector's pixels (32 bits each, 8 * 4 = 32 bytes a row), so the
    // vector must outlive it; freeing the surface leaves them alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(orange.pixels.data(), 8, 8, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    const auto path = folder.Path() / "orange.jpg";
    ASSERT_EQ(IMG_SaveJPG(s, path.string().c_str(), 95), 0);
    SDL_FreeSurface(s);

    const auto decoded = SdlImageDecoder().Decode(ReadFile(path));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 8);
    // JPEG is lossy, hence the margin of 6. It stores no alpha, so that must come out as exactly
    // 255.
    EXPECT_NEAR(decoded->pixels[0], 240, 6);
    EXPECT_NEAR(decoded->pixels[1], 130, 6);
    EXPECT_NEAR(decoded->pixels[2], 20, 6);
    EXPECT_EQ(decoded->pixels[3], 255);
}

// A grey JPEG written with libjpeg itself (SDL_image only writes colour ones).
std::vector<std::uint8_t> GreyJpeg(int w, int h, std::uint8_t level) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the memory itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // The defaults are derived from the input colour space, so that is set before; the quality
    // comes after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w), level);
    // jpeg_write_scanlines advances next_scanline, which ends the loop; the same row is written
    // each time.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Finishing flushes the last bytes and sets the final out and size, so both are read only
    // after this. Destroying info does not free the buffer.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The same file claiming samples of 12 bits, which this libjpeg does not decode.
std::vector<std::uint8_t> TwelveBit(std::vector<std::uint8_t> jpeg) {
    // Looks for the frame header, FF C0 or FF C1. Two length bytes follow the marker, so the
    // sample precision is at i + 4, which the loop bound keeps inside the file.
    for (std::size_t i = 0; i + 4 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1)) {
            jpeg[i + 4] = 12;
            break;
        }
    return jpeg;
}

TEST(SdlImageDecoder, DecodesGreyJpegIntoOpaqueRgba) {
    const auto decoded = SdlImageDecoder().Decode(GreyJpeg(5, 3, 90));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->Valid());
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 3);
    // The single grey level must be spread to three equal colour channels, with alpha filled in as
    // opaque.
    for (std::size_t i = 0; i < decoded->pixels.size(); i += 4) {
        EXPECT_NEAR(decoded->pixels[i], 90, 3) << i;
        EXPECT_EQ(decoded->pixels[i], decoded->pixels[i + 1]) << i;
        EXPECT_EQ(decoded->pixels[i], decoded->pixels[i + 2]) << i;
        ASSERT_EQ(decoded->pixels[i + 3], 255) << i;
    }
}

// A JPEG far larger than the window is decoded at the smallest of libjpeg's scales that still
// covers the window both ways (in either orientation); without a window size, at full size.
TEST(SdlImageDecoder, BigJpegIsDecodedAtTheScaleThatCoversTheWindow) {
    const auto jpeg = GreyJpeg(1080, 1920, 120);
    // Half size, 540 x 960, just covers 540 x 960 and also 960 x 540 turned on its side. One more
    // column, 541, forces full size, as half would be too narrow. For 100 x 100 an eighth, 135 x
    // 240, is enough, and a window larger than the picture does not enlarge it.
    const struct {
        int coverWidth, coverHeight;
        int width, height;
    } cases[] = {
        {0, 0, 1080, 1920},   {540, 960, 540, 960}, {960, 540, 540, 960},     {541, 960, 1080, 1920},
        {270, 480, 270, 480}, {100, 100, 135, 240}, {1080, 1920, 1080, 1920}, {2000, 3000, 1080, 1920},
    };
    for (const auto& c : cases) {
        SdlImageDecoder decoder;
        decoder.SetCoverSize(c.coverWidth, c.coverHeight);
        const auto decoded = decoder.Decode(jpeg);
        ASSERT_TRUE(decoded) << c.coverWidth << " x " << c.coverHeight;
        EXPECT_TRUE(decoded->Valid());
        EXPECT_EQ(decoded->width, c.width) << c.coverWidth << " x " << c.coverHeight;
        EXPECT_EQ(decoded->height, c.height) << c.coverWidth << " x " << c.coverHeight;
        // Size / 8 is half the number of pixels, and times 4 is the byte where that pixel starts,
        // so a pixel about halfway through is sampled at any scale.
        EXPECT_NEAR(decoded->pixels[(decoded->pixels.size() / 8) * 4], 120, 3);
    }
}

TEST(SdlImageDecoder, BadBytesGiveNoneAndOneLine) {
    test::TempFolder folder;
    const auto path = folder.Path() / "real.png";
    ASSERT_TRUE(SdlImageDecoder::WritePng(Gradient(4, 4), path));
    const auto real = ReadFile(path);

    // A header that claims a picture of 100000 x 1 pixels.
    std::vector<std::uint8_t> huge(real.begin(), real.begin() + 33);
    // A PNG keeps its width in bytes 16 to 19, high byte first: 00 01 86 A0 is 100000.
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;

    // The cases fail at different depths. The cut-off PNG keeps its signature and header chunk, 33
    // bytes, and 7 more, so its size is readable but its pixels are gone.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"cut-off png", std::vector<std::uint8_t>(real.begin(), real.begin() + 40)},
        {"enormous png", huge},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"jpeg of 12-bit samples", TwelveBit(GreyJpeg(4, 4, 10))},
    };
    for (const auto& [what, bytes] : cases) {
        // A fresh capture per case, so that one line each is really checked.
        test::LogCapture log;
        EXPECT_FALSE(SdlImageDecoder().Decode(bytes)) << what;
        EXPECT_EQ(log.Errors().size(), 1u) << what;
    }
}

TEST(SdlImageDecoder, WritingToAMissingFolderFailsCleanly) {
    test::LogCapture log;
    EXPECT_FALSE(SdlImageDecoder::WritePng(Gradient(2, 2), "/nonexistent-folder/x.png"));
    // An image without pixels is refused as well, and with a line of its own.
    EXPECT_FALSE(SdlImageDecoder::WritePng(RgbaImage{}, "/tmp/never.png"));
    EXPECT_EQ(log.Errors().size(), 2u);
}

} // namespace
} // namespace pv
