/*
 * Sets up and updates one demo tile: Init records its layer, place and value and leaves it
 * uncovered until the controller's cover check decides otherwise.
 */
#include "economy/TipCard.h"

#include "services/ExtensionMethod.h"

namespace pv {

void TipCard::Init(std::int32_t GroupIdx, std::int32_t value, float X, float Y) {
    CardBase::Init(value);
    GroupIndex = GroupIdx;
    Vec2 = {X, Y};
    State = CardState::Active;
    RefreshCover(false);
}

void TipCard::RefreshCover(bool covered) {
    IsCover = covered;
    ExtensionMethod::SafeSetActive(Mask.Get(), covered);
}

void TipCard::SetSlibingIndex(std::int32_t Index) {
    OrderIndex = Index;
    GetNode()->SetSiblingIndex(Index);
}

} // namespace pv
