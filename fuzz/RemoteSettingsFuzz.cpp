// The tuning values come from a server answer or a bundled file: any bytes may arrive. Reading must
// answer (values or a reason), never crash, and every typed read of what was taken must answer too.

#include "FuzzQuiet.h"
#include "backends/offline/JsonRemoteSettings.h"
#include "engine/base/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The service without a fetch of its own: the fuzzer hands it the answer.
class Answered final : public pv::JsonRemoteSettings {
public:
    void ForceUpdate() override {}
    void Take(std::string_view text) { Accept(text, 200); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string failure;
    const auto values = pv::JsonRemoteSettings::Parse(text, failure);
    if (values.has_value() == !failure.empty()) __builtin_trap();
    // The reason never quotes the text: a server's answer may hold anything.
    if (failure.size() > 80) __builtin_trap();
    if (!values) return 0;

    Answered settings;
    settings.Take(text);
    for (const auto& entry : *values) {
        const std::string& key = entry.first;
        if (!settings.HasKey(key)) __builtin_trap();
        (void)settings.GetInt(key, -1);
        if (!std::isfinite(settings.GetFloat(key, 0.5f))) __builtin_trap();
        (void)settings.GetString(key, "none");
        (void)settings.GetBool(key, false);
    }
    return 0;
}
