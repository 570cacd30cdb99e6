// Level files come from resources a modder or a broken download can change; whatever the bytes,
// reading and validating one must answer, never crash or hang.

#include "FuzzQuiet.h"
#include "core/CardController.h"
#include "core/GameLevel.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = pv::GameLevel::FromJson(text);
    if (read.Level.has_value() == !read.Error.empty()) __builtin_trap();
    if (!read) return 0;
    if (read.Level->ValidateForBoard().empty()) {
        // A level the board accepts goes on to the pool, exactly as the board would use it.
        const auto pool = pv::CardController::ResolveLevel(read.Level->cardCount, read.Level->difficult, 0);
        if (pool && pool->size() != static_cast<std::size_t>(read.Level->cardCount)) __builtin_trap();
    }
    return 0;
}
