#pragma once
// Pictures for the rasteriser tests: w x h RGBA8 pixels (top row first) from a colour per pixel.

#include "platform/Renderer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pv::test {

inline std::vector<std::uint8_t> Fill(int w, int h, const std::function<Rgba8(int, int)>& at) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = at(x, y);
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return px;
}

} // namespace pv::test
