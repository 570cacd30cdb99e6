// The nine-slice table is a resource: any bytes may be there. Reading it must answer, and every
// border it keeps is four finite numbers of 0 or more.

#include "FuzzQuiet.h"
#include "economy/DataManager.h"
#include "engine/base/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, border] : pv::DataManager::ParseNineSlice(text))
        for (const float edge : {border.left, border.right, border.top, border.bottom})
            if (!std::isfinite(edge) || edge < 0) __builtin_trap();
    return 0;
}
