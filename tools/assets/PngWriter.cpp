#include "assets/PngWriter.h"

#include <png.h>

#include <csetjmp>

namespace pv::assets {
namespace {

// zlib's middle setting: level 9 takes three times as long for a few per cent less.
constexpr int kLevel = 6;

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// libpng reports through a long jump; Encode catches it and answers nothing.
void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Quiet(png_structp, png_const_charp) {}

} // namespace

std::vector<std::uint8_t> PngWriter::Encode(const RgbaImage& image) {
    if (!image.Valid()) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // Set before the jump point: a failure half-way must not leave half a file behind.
    std::vector<std::uint8_t> out;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4u;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, Append, Flush);
    // Every row Paeth-filtered: on painted pictures (soft gradients, flat transparency) it packs
    // within a few per cent of trying every filter per row, for a fifth of the work.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, kLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + stride * static_cast<std::size_t>(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace pv::assets
