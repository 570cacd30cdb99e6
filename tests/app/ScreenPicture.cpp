/*
 * Measures how much two screenshots differ, as a share of the pixels compared. A picture file is
 * decoded to pixels, and a rectangle can be read from an inspect answer. Both comparisons then
 * walk the area the two pictures share, lined up at the top-left corner, and count the pixels that
 * pass one colour test. Nothing is kept between calls.
 */
#include "app/ScreenPicture.h"

#include "backends/sdl/SdlImageDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace pv::test {
namespace {

bool Differs(const RgbaImage& a, const RgbaImage& b, int x, int y, int tolerance) {
    // Each picture gets its own offset because the widths, and so the row lengths, may differ.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4u;
    const std::size_t bt =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)) * 4u;
    // Alpha is left out. With a tolerance of 40, a channel going from 100 to 140 still matches,
    // and 141 differs.
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>(a.pixels[at + c]) - static_cast<int>(b.pixels[bt + c])) > tolerance)
            return true;
    return false;
}

bool Inside(PixelRect r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

} // namespace

std::optional<RgbaImage> ScreenPicture::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A file that can't be opened also ends here, as it yields no bytes.
    if (bytes.empty()) return std::nullopt;
    return SdlImageDecoder().Decode(bytes);
}

PixelRect ScreenPicture::RectOf(const nlohmann::json& inspected) {
    if (!inspected.is_object() || !inspected.contains("rect")) return {};
    const nlohmann::json& r = inspected["rect"];
    return {r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0)};
}

double ScreenPicture::ChangedShare(const RgbaImage& a, const RgbaImage& b, PixelRect region, int tolerance) {
    const int left = std::max(region.x, 0), top = std::max(region.y, 0);
    // A region at x -10 with width 30 is clipped to columns 0 to 19.
    const int right = std::min({region.x + region.width, a.width, b.width});
    const int bottom = std::min({region.y + region.height, a.height, b.height});
    long changed = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++all)
            changed += Differs(a, b, x, y, tolerance) ? 1 : 0;
    return all ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

double ScreenPicture::ChangedShareOutside(const RgbaImage& a, const RgbaImage& b, PixelRect hole,
                                          int tolerance) {
    const int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    long changed = 0, all = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (Inside(hole, x, y)) continue;
            ++all;
            changed += Differs(a, b, x, y, tolerance) ? 1 : 0;
        }
    return all ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

} // namespace pv::test
