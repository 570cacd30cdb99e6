#include "core/CoverMap.h"

#include <cmath>

namespace pv {

bool CoverMap::Overlaps(const FloatVec2& place, const FloatVec2& other) {
    // Nothing more than half a tile away can match a point; most pairs stop here.
    constexpr float kReach = 0.5f + 1e-3f;
    if (!(std::fabs(other.X - place.X) <= kReach && std::fabs(other.Y - place.Y) <= kReach)) return false;
    static constexpr float kSteps[3] = {0.0f, -0.5f, 0.5f};
    for (float dx : kSteps)
        for (float dy : kSteps)
            if (other.Equals(place.X + dx, place.Y + dy)) return true;
    return false;
}

int CoverMap::Find(int layer, const FloatVec2& position) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_byLayer.size()) return -1;
    for (int slot : m_byLayer[static_cast<std::size_t>(layer)])
        if (m_slots[static_cast<std::size_t>(slot)].position.Equals(position)) return slot;
    return -1;
}

void CoverMap::InsertByLayer(std::vector<int>& list, int slot, bool ascending) {
    const int layer = Layer(slot);
    auto it = list.begin();
    while (it != list.end() && (ascending ? Layer(*it) <= layer : Layer(*it) >= layer))
        ++it;
    list.insert(it, slot);
}

int CoverMap::Slot(int layer, const FloatVec2& position) {
    if (layer < 0) return -1;
    if (const int known = Find(layer, position); known >= 0) return known;
    const int slot = Size();
    m_slots.push_back(Place{layer, position, {}, {}});
    for (int other = 0; other < slot; ++other) {
        const int otherLayer = Layer(other);
        if (otherLayer == layer) continue;
        // Each list is measured around the place it belongs to, the way the board asks: a tile's
        // own nine points find what covers it, and a taken tile's nine points find what it freed.
        if (Overlaps(position, Position(other))) {
            auto& mine = m_slots[static_cast<std::size_t>(slot)];
            if (otherLayer > layer)
                InsertByLayer(mine.above, other, true);
            else
                InsertByLayer(mine.below, other, false);
        }
        if (Overlaps(Position(other), position)) {
            auto& theirs = m_slots[static_cast<std::size_t>(other)];
            if (otherLayer > layer)
                InsertByLayer(theirs.below, slot, false);
            else
                InsertByLayer(theirs.above, slot, true);
        }
    }
    if (static_cast<std::size_t>(layer) >= m_byLayer.size())
        m_byLayer.resize(static_cast<std::size_t>(layer) + 1);
    m_byLayer[static_cast<std::size_t>(layer)].push_back(slot);
    return slot;
}

void CoverMap::Clear() {
    m_slots.clear();
    m_byLayer.clear();
    ++m_generation;
}

} // namespace pv
