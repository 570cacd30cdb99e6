#pragma once
// PNG and JPEG bytes to RGBA8 through SDL_image; also writes PNG files (screenshots).
//
//   SdlImageDecoder decoder;
//   if (auto picture = decoder.Decode(bytes)) renderer.CreateTexture(picture->width, ...);
//   SdlImageDecoder::WritePng(frame, "shot.png");

#include "platform/ImageDecoder.h"

#include <atomic>
#include <filesystem>

namespace pv {

class SdlImageDecoder final : public ImageDecoder {
public:
    // Pictures larger than this on either side are refused before anything is allocated for them.
    static constexpr int kMaxSide = 8192;

    std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes) const override;

    // The window's size in pixels. A JPEG picture at least twice as large on both sides (a full-screen
    // background on a small window) is decoded by libjpeg at a half, a quarter or an eighth of its
    // size, as small as still covers the window: what the window shows of it holds no more pixels,
    // and the decode takes a fraction of the memory and time. 0 x 0 (the start): full size.
    // Safe to call while another thread decodes.
    void SetCoverSize(int width, int height);

    // Writes the picture as a PNG file (replacing one that is there). False, with one log line, for
    // an invalid picture or a file that cannot be written; a half-written file is not left behind.
    static bool WritePng(const RgbaImage& image, const std::filesystem::path& path);

private:
    std::atomic<int> m_coverLong{0};
    std::atomic<int> m_coverShort{0};
};

} // namespace pv
