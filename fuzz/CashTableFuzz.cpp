// The cash table comes from a resource and, once in use, from the preferences: any bytes may be
// there. Reading a version must answer; a table it accepts holds only amounts that print back to
// themselves, and the lookups over it answer.

#include "FuzzQuiet.h"
#include "economy/CashTable.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pv::CashTable& table = pv::CashTable::Instance();
    // The resource holds versions separated by '#'; each is read as the game reads the one in use.
    while (true) {
        const std::size_t hash = text.find('#');
        const bool ok = table.InitCash(text.substr(0, hash));
        if (!ok && !table.cashData.empty()) __builtin_trap();
        for (const auto& [key, amount] : table.cashData) {
            const auto back = pv::Decimal::Parse(amount.ToString());
            if (!back || *back != amount) __builtin_trap();
            (void)key;
        }
        if (hash == std::string_view::npos) break;
        text.remove_prefix(hash + 1);
    }
    return 0;
}
