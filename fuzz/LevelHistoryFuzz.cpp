// The level snapshot comes back from the preference store, which a crash, a full disk or a curious
// player can leave in any state; whatever the bytes, reading and checking it must answer, never
// crash or hang, and what it accepts must read back the same.

#include "FuzzQuiet.h"
#include "core/GameLevel.h"
#include "core/LevelHistoryData.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Two layers, so the check against a level has groups, places and covers to compare.
const pv::GameLevel& Level() {
    static const pv::GameLevel level = [] {
        auto read =
            pv::GameLevel::FromJson(R"({"id": 4, "difficult": 3, "cardCount": 6, "starScore": [1, 2, 3, 4],
            "layers": [[[-1, 0], [0, 0], [1, 0], [2, 0], [3, 0]], [[0.5, 0]]]})");
        if (!read) __builtin_trap();
        return *read.Level;
    }();
    return level;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pv::LevelHistoryResult read = pv::LevelHistoryData::FromJson(text);
    if (read.Data.has_value() == !read.Error.empty()) __builtin_trap();
    if (!read) return 0;
    const pv::LevelHistoryData& snapshot = *read.Data;
    // The board and the tray check what they are given even when the level check is skipped.
    (void)snapshot.ValidateBoard();
    (void)snapshot.ValidateTray();
    if (!snapshot.Validate(Level()).empty()) return 0;
    // A snapshot fit to resume is written and read back unchanged.
    const pv::LevelHistoryResult again = pv::LevelHistoryData::FromJson(snapshot.ToJson());
    if (!again || again.Data->CardGroupList != snapshot.CardGroupList ||
        again.Data->MergeCardValueList != snapshot.MergeCardValueList ||
        again.Data->Score != snapshot.Score || again.Data->Level != snapshot.Level)
        __builtin_trap();
    return 0;
}
