#pragma once
// A tile on the board or in the tray. On the board it follows the finger: a press enlarges an
// open tile, sliding onto another open tile moves the selection there, and the release hands the
// selected tile to the tray.

#include "core/CardBase.h"
#include "core/CardState.h"
#include "core/FloatVec2.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

#include <cstdint>

namespace pv {

class Card : public CardBase {
public:
    Card();

    bool IsCover = false;
    FloatVec2 Vec2; // position in tile units
    std::int32_t GroupIndex = 0;
    // The dark layer of the template shown while the tile is covered.
    NodeRef Mask;
    // The tile's place among its siblings, to go back to after a press drew it on top.
    std::int32_t OrderIndex = 0;

    using CardBase::Init;
    // Places the tile in layer `GroupIdx` at (X, Y) with `value`; it starts Born, so it cannot be
    // taken before the board has settled.
    void Init(std::int32_t GroupIdx, std::int32_t value, float X, float Y, bool TIsCover);
    void SetSlibingIndex(std::int32_t Index);
    CardState State() const { return m_State; }
    void RefreshState(CardState TState);
    // Counts the changes of any tile that start or stop it covering the tiles beneath (taken, put
    // back, destroyed).
    static std::uint64_t CoverChanges() { return s_coverChanges; }
    // Covered when `state` is set and a tile above stands over this one; the mask follows.
    void RefreshCover(bool state);
    bool Equals(const FloatVec2& other) const { return Vec2.Equals(other); }
    bool Equals(float X, float Y) const { return Vec2.Equals(X, Y); }
    // The board has settled: the tile becomes touchable and checks what lies over it.
    void ShowCardSuccess();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnDestroy() override;

private:
    friend class CardController;

    bool IsCanTouch() const;
    void ScaleTo(float scale);
    // A covered tile that is pressed shakes a little: it cannot be taken yet.
    void Refuse();
    void ShowMask(bool show);

    CardState m_State = CardState::Born;
    static inline std::uint64_t s_coverChanges = 1;
    TweenPtr m_ScaleTween;
    TweenPtr m_ShakeTween;
    bool m_MaskShown = false;
    // Where the board's cover map keeps this tile's place; valid for one map generation.
    std::uint64_t m_SlotGeneration = 0;
    std::int32_t m_SlotLayer = 0;
    int m_Slot = -1;
};

} // namespace pv
