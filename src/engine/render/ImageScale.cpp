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

    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    for (int y = 0; y < height; ++y) {
        const Span& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const Span& column = columns[static_cast<std::size_t>(x)];
            double sum[4] = {0, 0, 0, 0};
            for (std::size_t j = 0; j < row.weights.size(); ++j) {
                const std::size_t sy = static_cast<std::size_t>(row.first) + j;
                for (std::size_t i = 0; i < column.weights.size(); ++i) {
                    const std::size_t sx = static_cast<std::size_t>(column.first) + i;
                    const std::uint8_t* p =
                        &image.pixels[(sy * static_cast<std::size_t>(image.width) + sx) * 4u];
                    const double w = row.weights[j] * column.weights[i];
                    const double a = p[3] / 255.0;
                    sum[0] += w * p[0] * a;
                    sum[1] += w * p[1] * a;
                    sum[2] += w * p[2] * a;
                    sum[3] += w * a;
                }
            }
            std::uint8_t* q = &out.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)) *
                                          4u];
            const double alpha = sum[3];
            for (int c = 0; c < 3; ++c) {
                const double value = alpha > 0 ? sum[c] / alpha : 0.0;
                q[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
            q[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255.0), 0L, 255L));
        }
    }
    return out;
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
