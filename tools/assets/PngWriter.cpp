#include "assets/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <string_view>

namespace pv::assets {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Every row is Paeth-filtered: on painted pictures (soft gradients, flat transparency) it packs within
// a few per cent of trying every filter per row, for a fifth of the work.
std::vector<std::uint8_t> FilterRows(const RgbaImage& image) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4u;
    std::vector<std::uint8_t> filtered((stride + 1) * static_cast<std::size_t>(image.height));
    const std::vector<std::uint8_t> zeros(stride, 0);
    std::uint8_t* out = filtered.data();
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + stride * static_cast<std::size_t>(y);
        const std::uint8_t* up = y > 0 ? row - stride : zeros.data();
        *out++ = 4; // Paeth
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= 4 ? row[i - 4] : 0;
            const int upLeft = i >= 4 ? up[i - 4] : 0;
            *out++ = static_cast<std::uint8_t>(row[i] - Paeth(left, up[i], upLeft));
        }
    }
    return filtered;
}

// zlib's middle setting: level 9 takes three times as long for a few per cent less.
constexpr int kLevel = 6;

} // namespace

std::vector<std::uint8_t> PngWriter::Encode(const RgbaImage& image) {
    if (!image.Valid()) return {};
    const std::vector<std::uint8_t> raw = FilterRows(image);
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), kLevel) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(image.width));
    PutU32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace pv::assets
