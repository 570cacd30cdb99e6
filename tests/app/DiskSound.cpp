/*
 * Reads a byte range of raw sound and reduces it to peak, RMS and sample count, with a missing
 * file counting as empty.
 */
#include "app/DiskSound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace pv::test {

std::uintmax_t DiskSound::Bytes(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

Loudness DiskSound::Measure(const std::filesystem::path& file, std::uintmax_t from, std::uintmax_t to) {
    Loudness loudness;
    // Clears the lowest bit, so 7 becomes 6: starting on an odd byte would pair halves of two
    // different samples.
    from &= ~std::uintmax_t{1};
    if (to <= from) return loudness;
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<char> bytes(static_cast<std::size_t>(to - from));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Counts what was really read, so a short file gives fewer samples and an odd last byte is
    // dropped.
    const std::size_t got = static_cast<std::size_t>(in.gcount()) / 2;
    double sum = 0;
    for (std::size_t i = 0; i < got; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        // Low byte first: 0x00, 0x80 makes 0x8000, which is -32768 and a peak of 32768.
        const int sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
        loudness.peak = std::max(loudness.peak, std::abs(sample));
        sum += static_cast<double>(sample) * sample;
    }
    loudness.samples = static_cast<long>(got);
    loudness.rms = got ? std::sqrt(sum / static_cast<double>(got)) : 0.0;
    return loudness;
}

} // namespace pv::test
