#pragma once
// PNG and JPEG bytes to RGBA8 through SDL_image; also writes PNG files (screenshots).
//
//   SdlImageDecoder decoder;
//   if (auto picture = decoder.Decode(bytes)) renderer.CreateTexture(picture->width, ...);
//   SdlImageDecoder::WritePng(frame, "shot.png");

#include "platform/ImageDecoder.h"

#include <filesystem>

namespace pv {

class SdlImageDecoder final : public ImageDecoder {
public:
    // Pictures larger than this on either side are refused before anything is allocated for them.
    static constexpr int kMaxSide = 8192;

    std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes) const override;

    // Writes the picture as a PNG file (replacing one that is there). False, with one log line, for
    // an invalid picture or a file that cannot be written; a half-written file is not left behind.
    static bool WritePng(const RgbaImage& image, const std::filesystem::path& path);
};

} // namespace pv
