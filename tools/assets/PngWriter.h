#pragma once
// RGBA pictures to PNG bytes (8 bits per channel, colour type 6) through libpng, Paeth-filtered
// and deflated at a fixed level, so the bytes depend only on the pixels.

#include "platform/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace pv::assets {

class PngWriter {
public:
    // Empty for an invalid picture or when libpng gives up.
    static std::vector<std::uint8_t> Encode(const RgbaImage& image);
};

} // namespace pv::assets
