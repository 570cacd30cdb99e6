#pragma once
// A picture in memory as the platform layers exchange it: 8-bit red, green, blue and alpha per pixel,
// straight (not premultiplied) alpha, rows from top to bottom with no padding between them.
// Decoders produce it, renderers upload it and read frames back into it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pv {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    bool Valid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }
};

} // namespace pv
