#pragma once
// Samples to a RIFF/WAVE file: 16-bit signed PCM, little-endian, interleaved when stereo.

#include <cstdint>
#include <vector>

namespace pv::assets {

class WavWriter {
public:
    // Samples in [-1, 1] (clamped, rounded to nearest). Empty for zero channels or a bad rate.
    static std::vector<std::uint8_t> Encode(const std::vector<float>& samples, int sampleRate, int channels);
};

} // namespace pv::assets
