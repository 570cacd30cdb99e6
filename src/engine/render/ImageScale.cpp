#include "engine/render/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pv {
namespace {

// The source span [from, to) in source pixels that target pixel `i` covers, with the weight of
// each source pixel it touches.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Span> Spans(int source, int target) {
    std::vector<Span> spans(static_cast<std::size_t>(target));
    const double ratio = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        const double from = i * ratio, to = (i + 1) * ratio;
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(std::floor(from));
        const int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
        for (int s = span.first; s <= last; ++s) {
            const double covered = std::min<double>(to, s + 1) - std::max<double>(from, s);
            span.weights.push_back(covered / ratio);
        }
    }
    return spans;
}

} // namespace

RgbaImage ImageScale::Shrink(const RgbaImage& image, int width, int height) {
    if (!image.Valid() || width <= 0 || height <= 0 || width > image.width || height > image.height ||
        (width == image.width && height == image.height))
        return image;
    const std::vector<Span> columns = Spans(image.width, width);
    const std::vector<Span> rows = Spans(image.height, height);
    const auto sourceWidth = static_cast<std::size_t>(image.width);
    const auto targetWidth = static_cast<std::size_t>(width);

    // Area averaging is separable: rows first (premultiplied), then columns of the narrowed rows.
    // Only the narrowed rows the current output row reads are kept, in a ring, so a full-screen
    // picture needs a few rows of floats instead of a float copy of every row.
    std::size_t ringRows = 1;
    for (const Span& row : rows)
        ringRows = std::max(ringRows, row.weights.size() + 1);
    std::vector<float> ring(ringRows * targetWidth * 4u);
    std::size_t narrowed = 0; // source rows narrowed so far
    const auto narrowRow = [&](std::size_t y) {
        const std::uint8_t* source = &image.pixels[y * sourceWidth * 4u];
        float* out = &ring[(y % ringRows) * targetWidth * 4u];
        for (std::size_t x = 0; x < targetWidth; ++x, out += 4) {
            const Span& column = columns[x];
            float sum[4] = {0, 0, 0, 0};
            for (std::size_t i = 0; i < column.weights.size(); ++i) {
                const std::uint8_t* p = source + (static_cast<std::size_t>(column.first) + i) * 4u;
                const float w = static_cast<float>(column.weights[i]);
                const float a = w * static_cast<float>(p[3]);
                sum[0] += a * static_cast<float>(p[0]);
                sum[1] += a * static_cast<float>(p[1]);
                sum[2] += a * static_cast<float>(p[2]);
                sum[3] += a;
            }
            std::copy(sum, sum + 4, out);
        }
    };

    RgbaImage result;
    result.width = width;
    result.height = height;
    result.pixels.resize(targetWidth * static_cast<std::size_t>(height) * 4u);
    const auto byte = [](float value) {
        return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    };
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const Span& row = rows[y];
        for (const std::size_t last = static_cast<std::size_t>(row.first) + row.weights.size();
             narrowed < last;)
            narrowRow(narrowed++);
        std::uint8_t* q = &result.pixels[y * targetWidth * 4u];
        for (std::size_t x = 0; x < targetWidth; ++x, q += 4) {
            float sum[4] = {0, 0, 0, 0};
            for (std::size_t j = 0; j < row.weights.size(); ++j) {
                const float* p =
                    &ring[(((static_cast<std::size_t>(row.first) + j) % ringRows) * targetWidth + x) * 4u];
                const float w = static_cast<float>(row.weights[j]);
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * p[c];
            }
            // sum[3] is the mean alpha in 0..255; the colours carry it once more.
            const float alpha = sum[3];
            for (int c = 0; c < 3; ++c)
                q[c] = alpha > 0 ? byte(sum[c] / alpha) : 0;
            q[3] = byte(alpha);
        }
    }
    return result;
}

RgbaImage ImageScale::ShrinkToFit(const RgbaImage& image, int longest) {
    if (!image.Valid() || longest <= 0) return image;
    const int side = std::max(image.width, image.height);
    if (side <= longest) return image;
    const double scale = static_cast<double>(longest) / side;
    const int width = std::max(1, static_cast<int>(std::lround(image.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(image.height * scale)));
    return Shrink(image, width, height);
}

} // namespace pv
