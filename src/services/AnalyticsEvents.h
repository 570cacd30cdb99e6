#pragma once
// The analytics events the game sends, by the name each service receives: the member's own
// name. The numbers are the catalogue's and never leave the game.

#include <cstdint>

namespace pv {

enum class AnalyticsEvents : std::int32_t {
    AdClick = 4,
    AdView = 5,
    PassLevel10 = 16,
    PassLevel30 = 17,
    UserLevel4 = 19,
    UserLevel5 = 20,
    UserLevel6 = 21,
    GuideStep1 = 27,
    GuideStep2 = 28,
    GuideEnd = 29,
    ShowSuccessPanel = 30,
    ShowFailPanel = 31,
    LoadLevel = 40,
    ShopButtonClick = 48,
    MenuButtonClick = 51,
    TipButtonClick = 52,
    PropRecallClick = 56,
    PropHintClick = 57,
    PropShuffleClick = 58,
    FailRetryButtonClick = 59,
    FailReviveButtonClick = 60,
    SuccessRetryButtonClick = 61,
    SuccessNextButtonClick = 62,
};

// The name an event is sent under, "PropRecallClick" for PropRecallClick.
const char* AnalyticsEventName(AnalyticsEvents event);

} // namespace pv
