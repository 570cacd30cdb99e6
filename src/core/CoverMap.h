#pragma once
// Which board places lie over which. A tile is covered when a tile of a higher layer stands on one
// of the nine points around it: its own centre, the four half-tile steps to the sides and the four
// half-tile diagonals. Places a whole tile apart never overlap.
//
// The map keeps, for every place (a layer and a position), the places of higher layers that stand
// over it and those of lower layers that it stands over, worked out once when the place is first
// seen. The board then answers "is this tile covered?" by looking only at the few places above it,
// which keeps a full re-test of a big board cheap enough to run after every take.
//
//     CoverMap map;
//     int low = map.Slot(0, {0, 0});
//     int high = map.Slot(1, {0.5f, -0.5f});
//     map.Covered(low, [&](int slot) { return slot == high; });   // true

#include "core/FloatVec2.h"

#include <cstdint>
#include <vector>

namespace pv {

class CoverMap {
public:
    // The one overlap rule: `other` stands on one of the nine points around `place`, each point
    // compared with the position equality of FloatVec2.
    static bool Overlaps(const FloatVec2& place, const FloatVec2& other);

    // The place of `position` in `layer`: the first one already known there that equals it, or a
    // new one with its overlaps worked out against every known place. -1 for a negative layer.
    int Slot(int layer, const FloatVec2& position);
    // The known place, or -1.
    int Find(int layer, const FloatVec2& position) const;

    int Layer(int slot) const { return m_slots[static_cast<std::size_t>(slot)].layer; }
    const FloatVec2& Position(int slot) const { return m_slots[static_cast<std::size_t>(slot)].position; }
    // Overlapping places of higher layers, lowest layer first.
    const std::vector<int>& Above(int slot) const { return m_slots[static_cast<std::size_t>(slot)].above; }
    // Overlapping places of lower layers, nearest layer first.
    const std::vector<int>& Below(int slot) const { return m_slots[static_cast<std::size_t>(slot)].below; }
    int Size() const { return static_cast<int>(m_slots.size()); }

    // Forgets every place. Slot numbers handed out before belong to an older generation.
    void Clear();
    std::uint64_t Generation() const { return m_generation; }

    // The free-tile predicate: covered when some place above holds a tile that `blocks`.
    template <class Blocks> bool Covered(int slot, Blocks&& blocks) const {
        for (int above : Above(slot))
            if (blocks(above)) return true;
        return false;
    }

private:
    struct Place {
        int layer = 0;
        FloatVec2 position;
        std::vector<int> above;
        std::vector<int> below;
    };

    // Keeps a list of overlapping places ordered by layer (ascending or descending).
    void InsertByLayer(std::vector<int>& list, int slot, bool ascending);

    std::vector<Place> m_slots;
    std::vector<std::vector<int>> m_byLayer; // slots of each layer, for Find
    std::uint64_t m_generation = 1;
};

} // namespace pv
