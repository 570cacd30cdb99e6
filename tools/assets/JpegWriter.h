#pragma once
// RGB pixels to baseline JPEG bytes through libjpeg-turbo (quality and settings fixed, so the same
// pixels always give the same bytes).

#include <cstdint>
#include <vector>

namespace pv::assets {

class JpegWriter {
public:
    // rgb holds width * height * 3 bytes, rows top to bottom. Empty when the sizes do not match or
    // the library refuses.
    static std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& rgb, int width, int height,
                                            int quality);
};

} // namespace pv::assets
