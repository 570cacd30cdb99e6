#pragma once
// The tray's rules, apart from its timing: where a tile goes, which pair merges next and what a
// merge in a chain is worth. The tray is kept in descending order of value, slot 0 first.

#include <cstdint>
#include <vector>

namespace pv {

class MergeRules {
public:
    // The first index whose value is strictly below `value`, else the end: a tile lands to the
    // right of every tile of its own value, which is what puts it next to its partner.
    static int InsertIndex(const std::vector<std::int32_t>& values, std::int32_t value);

    // The first index i from 1 on whose value equals the one at i - 1, or -1 when no two
    // neighbours are equal.
    static int MergeIndex(const std::vector<std::int32_t>& values);

    // Points for the `combo`-th merge of a chain (1 for the first) on a pair of value `value`:
    // 200 for the first, then (combo - 1) x (value x 100 + 500), so a long cascade pays off.
    static std::int32_t ComboScore(std::int32_t combo, std::int32_t value);

    // A chain goes on only while each merge is on a higher pair than the last chained one; a pair
    // no higher than `lastComboValue` starts a new chain. 0 (no chained merge yet) breaks nothing.
    static bool BreaksChain(std::int32_t lastComboValue, std::int32_t value) {
        return lastComboValue >= value;
    }
};

} // namespace pv
