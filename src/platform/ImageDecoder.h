#pragma once
// Turns the bytes of a PNG or JPEG file into pixels. A decoder keeps no state between calls, so it
// may be used from worker threads as well as from the main thread.

#include "platform/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pv {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;

    // The picture, or none for bytes that are no image the decoder knows (never a partial picture).
    virtual std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes) const = 0;
};

} // namespace pv
