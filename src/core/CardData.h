#pragma once
// One tile as the shuffle prop and the saved snapshot see it: where it stands, in which layer,
// whether it is covered and what it shows.

#include <cstdint>

namespace pv {

class CardData {
public:
    float X = 0.0f;
    float Y = 0.0f;
    std::int32_t GroupIndex = 0;
    bool IsCover = false;
    std::int32_t Value = 0;

    CardData() = default;
    CardData(float x, float y, std::int32_t groupIndex, bool isCover, std::int32_t value);
    CardData(const CardData& other) = default;
    CardData& operator=(const CardData& other) = default;

    bool operator==(const CardData& other) const = default;
};

} // namespace pv
