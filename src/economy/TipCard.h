#pragma once
// One tile of the how-to-play demo: it shows its value like a board tile, and a darkening while a
// tile of a higher layer lies over it. It takes no touches; the demo's script moves it.

#include "core/CardBase.h"
#include "core/CardState.h"
#include "core/FloatVec2.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace pv {

class TipCard : public CardBase {
public:
    CardState State = CardState::Born;
    bool IsCover = false;
    FloatVec2 Vec2; // position in tile units
    std::int32_t GroupIndex = 0;
    NodeRef Mask;
    std::int32_t OrderIndex = 0;

    using CardBase::Init;
    // Shows `value` in layer `GroupIdx` at (X, Y), active and uncovered.
    void Init(std::int32_t GroupIdx, std::int32_t Value, float X, float Y);
    void RefreshCover(bool State);
    void RefreshState(CardState TState) { State = TState; }
    void SetSlibingIndex(std::int32_t Index);
    bool Equals(const FloatVec2& other) const { return Vec2.Equals(other); }
    bool Equals(float X, float Y) const { return Vec2.Equals(X, Y); }
};

} // namespace pv
