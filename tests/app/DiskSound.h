#pragma once
// What SDL's "disk" sound output wrote: the mixed samples as raw signed 16-bit frames, file offsets
// growing with real time (frequency x channels x 2 bytes a second), so a stretch of play is the
// bytes written between two moments.
//
//     const auto from = DiskSound::Bytes(file);  /* ... play on ... */  const auto to =
//     DiskSound::Bytes(file); EXPECT_EQ(DiskSound::Measure(file, from, to).peak, 0);   // silence

#include <cstdint>
#include <filesystem>

namespace pv::test {

struct Loudness {
    int peak = 0;     // the largest sample's size, 0 to 32768
    double rms = 0;   // root mean square of the samples
    long samples = 0; // how many were read
};

class DiskSound {
public:
    // How much has been written so far (0 before the file exists).
    static std::uintmax_t Bytes(const std::filesystem::path& file);
    // The samples from byte `from` to byte `to` (rounded to whole samples).
    static Loudness Measure(const std::filesystem::path& file, std::uintmax_t from, std::uintmax_t to);
};

} // namespace pv::test
