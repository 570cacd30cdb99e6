/*
 * Builds a tile record from five values, stored unchanged and without range checks.
 */
#include "core/CardData.h"

namespace pv {

CardData::CardData(float x, float y, std::int32_t groupIndex, bool isCover, std::int32_t value)
    : X(x), Y(y), GroupIndex(groupIndex), IsCover(isCover), Value(value) {}

} // namespace pv
