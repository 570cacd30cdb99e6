/*
 * Packs float samples into a complete 16-bit PCM WAV file in memory: a 44-byte header, then the
 * samples in the order given. Unsupported arguments yield an empty vector, while an empty sample
 * list still yields a valid header.
 */
#include "assets/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pv::assets {
namespace {

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, to keep the file little-endian: 44100, or 0xAC44, is written as 44 AC 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xffffu);
    PutU16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> WavWriter::Encode(const std::vector<float>& samples, int sampleRate, int channels) {
    if (channels < 1 || channels > 2 || sampleRate < 8000 || sampleRate > 192000) return {};
    if (samples.size() % static_cast<std::size_t>(channels) != 0) return {};
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2u);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto count = static_cast<std::uint32_t>(channels);
    std::vector<std::uint8_t> out;
    out.reserve(44u + dataBytes);
    PutText(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36.
    PutU32(out, 36u + dataBytes);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, count);
    PutU32(out, rate);
    PutU32(out, rate * count * 2u);
    PutU16(out, count * 2u);
    PutU16(out, 16);
    PutText(out, "data");
    PutU32(out, dataBytes);
    for (const float s : samples) {
        // Clamping first keeps the value within 16 bits; -1 maps to -32767, so both signs scale
        // alike.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutU16(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    return out;
}

} // namespace pv::assets
