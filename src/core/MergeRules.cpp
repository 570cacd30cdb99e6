/*
 * Stateless rules over the tray's values: InsertIndex keeps them in descending order, so equal
 * values stand side by side and MergeIndex needs to compare neighbours only.
 */
#include "core/MergeRules.h"

#include <limits>

namespace pv {

int MergeRules::InsertIndex(const std::vector<std::int32_t>& values, std::int32_t value) {
    const int size = static_cast<int>(values.size());
    for (int i = 0; i < size; ++i)
        if (values[static_cast<std::size_t>(i)] < value) return i;
    return size;
}

int MergeRules::MergeIndex(const std::vector<std::int32_t>& values) {
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] == values[i - 1]) return static_cast<int>(i);
    return -1;
}

std::int32_t MergeRules::ComboScore(std::int32_t combo, std::int32_t value) {
    // The factor combo - 1 below would make a first merge worth 0, hence the flat score. Combo 3
    // on value 7 gives 2 x 1200 = 2400.
    if (combo <= 1) return 200;
    // Worked out wide: a damaged snapshot could bring absurd values, and the score must not wrap.
    const std::int64_t score =
        static_cast<std::int64_t>(combo - 1) * (static_cast<std::int64_t>(value) * 100 + 500);
    if (score > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (score < 0) return 0;
    return static_cast<std::int32_t>(score);
}

} // namespace pv
