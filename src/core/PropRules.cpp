/*
 * Works on plain lists of values and places, without touching the tiles themselves. TipValueList
 * reads the tray from its low end, and ShuffleRecords rearranges the places it was given without
 * adding or losing one.
 */
#include "core/PropRules.h"

#include "services/Util.h"

#include <algorithm>

namespace pv {

std::vector<std::int32_t> PropRules::TipValueList(const std::vector<std::int32_t>& tray,
                                                  std::int32_t difficult) {
    std::vector<std::int32_t> list;
    if (tray.empty()) return list;
    // Kept wide: w + 1 must not wrap for a tray value at the top of the range.
    std::int64_t w = -1000;
    for (std::size_t i = tray.size(); i-- > 0;) {
        const std::int32_t v = tray[i];
        // w stays at the lower value after a match, so a tray of 7, 5, 4 with difficult 7 gives 4,
        // 4, stops at 7, and then gets 4, 5, 7 appended.
        if (v == w + 1 && v <= difficult) {
            list.push_back(static_cast<std::int32_t>(w));
            continue;
        }
        if (list.size() > 1) break;
        list.clear();
        w = v;
        list.push_back(v);
    }
    for (std::size_t i = tray.size(); i-- > 0;)
        if (tray[i] <= difficult) list.push_back(tray[i]);
    return list;
}

std::vector<CardData> PropRules::ShuffleRecords(std::vector<CardData> top, std::vector<CardData> rest,
                                                Random& random) {
    if (!rest.empty()) {
        for (auto& place : top) {
            // A copy, because place is overwritten before its old record goes into rest; a
            // reference would duplicate one place and lose the other.
            const CardData c = place;
            auto other =
                std::find_if(rest.begin(), rest.end(), [&](const CardData& r) { return r.Value != c.Value; });
            const std::size_t r =
                other != rest.end()
                    ? static_cast<std::size_t>(other - rest.begin())
                    : static_cast<std::size_t>(random.Range(0, static_cast<int>(rest.size())));
            place = rest[r];
            rest[r] = c;
        }
    }
    Util::Reshuffle(top, random);
    Util::Reshuffle(rest, random);
    rest.insert(rest.end(), top.begin(), top.end());
    return rest;
}

} // namespace pv
