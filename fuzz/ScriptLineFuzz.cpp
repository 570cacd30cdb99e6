// A QA script line comes from a file or stdin: any bytes may be there. Parsing must answer a
// command, a skipped line or a reason, never crash; a command it accepts holds only numbers the
// driver can act on.

#include "FuzzQuiet.h"
#include "app/ScriptDriver.h"
#include "engine/base/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const pv::ParsedLine parsed = pv::ScriptDriver::Parse(line);
    if (parsed.command && !parsed.error.empty()) __builtin_trap();
    if (parsed.command) {
        const pv::ScriptCommand& c = *parsed.command;
        if (!(c.seconds >= 0 && c.seconds <= pv::ScriptDriver::kMaxWaitSeconds)) __builtin_trap();
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) __builtin_trap();
    }
    return 0;
}
