// The device id file lies in the data folder, where anything may have been written. Reading it
// must answer an id of one of the two shapes the game makes, or none.

#include "FuzzQuiet.h"
#include "backends/sdl/SdlPlatform.h"
#include "engine/base/Log.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto id = pv::SdlPlatform::ReadDeviceId(text);
    if (!id) return 0;
    if (id->size() != 32 && id->size() != 36) __builtin_trap();
    for (const char c : *id)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-') __builtin_trap();
    // What was read is what the file starts with, after blanks.
    if (text.find(*id) == std::string_view::npos) __builtin_trap();
    return 0;
}
