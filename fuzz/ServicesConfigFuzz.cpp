// The services file is the player's or a tester's own text; whatever the bytes, reading it must
// answer with settings the game can use, never crash or hang.

#include "FuzzQuiet.h"
#include "backends/offline/ServicesConfig.h"
#include "engine/base/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pv::ServicesConfig config = pv::ServicesConfig::Parse(text, "fuzz");
    if (!(config.ads.fill >= 0 && config.ads.fill <= 1)) __builtin_trap();
    if (!std::isfinite(config.ads.loadSeconds) || config.ads.loadSeconds < 0) __builtin_trap();
    if (!config.analyticsCollector.empty() && !pv::IsAcceptedServerUrl(config.analyticsCollector))
        __builtin_trap();
    (void)pv::IsAcceptedServerUrl(text);
    return 0;
}
