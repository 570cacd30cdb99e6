#pragma once
// Kinds of advertisement and the mediation platforms the game once had adapters for. Declared for
// completeness; the game decides nothing by them.

#include <cstdint>

namespace pv {

enum class AdType : std::int32_t { Interstitial = 0, RewardedVideo = 1, Banner = 2 };

enum class AdPlatformType : std::int32_t { IronSource = 0, MoPub = 1 };

} // namespace pv
