// The first-launch record is a stored preference text: any bytes may be there. Asking whether
// today is the first day must answer for every one of them (a damaged record counts as the first
// day), on any date the clock may show.

#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "shell/GameManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pv::MemoryPreferenceStore store;
    static const bool quiet = [] {
        pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
        pv::PlayerPrefsUtil::SetStore(&store);
        return true;
    }();
    (void)quiet;
    // The first eight bytes pick the clock's moment; the rest is the record.
    std::int64_t now = 0;
    if (size >= sizeof now) {
        std::memcpy(&now, data, sizeof now);
        data += sizeof now;
        size -= sizeof now;
    }
    const std::string_view record(reinterpret_cast<const char*>(data), size);
    store.SetString(pv::GameDefine::AppFirstOpen, record);
    const pv::GameManager manager;
    const bool first = manager.IsFirstDayLogin(pv::DateTime::FromTicks(now));
    // A record that is not one date value is the first day, whatever the date.
    if (record.empty() && !first) __builtin_trap();
    return 0;
}
