// Date-times are read back from preferences (the wheel, the daily gift) as text, and the first
// launch as a 64-bit date value: any bytes may be stored there. Whatever parses prints back to text
// that parses to the same moment.

#include "FuzzQuiet.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto moment = pv::DateTime::Parse(text)) {
        const std::string printed = moment->ToText();
        const auto again = pv::DateTime::Parse(printed);
        if (!again || again->Ticks() != moment->Ticks()) __builtin_trap();
        (void)moment->ToUnixSeconds();
        (void)moment->Year();
        (void)moment->Date();
    }
    std::int64_t binary = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), binary);
    if (ec == std::errc() && end == text.data() + text.size()) {
        if (const auto moment = pv::DateTime::FromBinary(binary)) {
            const auto again = pv::DateTime::FromBinary(moment->ToBinary());
            if (!again || again->Ticks() != moment->Ticks()) __builtin_trap();
        }
    }
    return 0;
}
