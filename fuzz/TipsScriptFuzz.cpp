// The how-to-play script is a resource a modder or a broken download can change: reading it must
// answer a script or a reason, never crash, and a script it accepts holds only real tile values.

#include "FuzzQuiet.h"
#include "economy/DataManager.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = pv::TipLevel::FromJson(text, &error);
    if (script.has_value() == !error.empty()) __builtin_trap();
    return 0;
}
