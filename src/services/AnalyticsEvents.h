#pragma once
// The analytics events the game sends, by the name each service receives: the member's own
// name. The numbers are the catalogue's and never leave the game. A few members name user
// properties (the install source) rather than events.

#include <cstdint>

namespace pv {

enum class AnalyticsEvents : std::int32_t {
    kochava_campaign = 0,
    install_network = 1,
    install_creative = 2,
    install_site = 3,
    AdClick = 4,
    AdView = 5,
    HalfHourDuration = 6,
    InstallSite = 7,
    GDPRRequestFail = 8,
    GDPRRequestSuccess = 9,
    GDPRStateChange = 10,
    FacebookDeepLink = 11,
    AdjustAttribution = 12,
    Campaign = 13,
    CampaignLevel = 14,
    FirstOpen = 15,
    PassLevel10 = 16,
    PassLevel30 = 17,
    InterstitialAdClick = 18,
    UserLevel4 = 19,
    UserLevel5 = 20,
    UserLevel6 = 21,
    LevelOfStopBalance = 22,
    LevelOfBalance60 = 23,
    LevelOfBalance80 = 24,
    LevelOfBalance90 = 25,
    LevelOfBalance99 = 26,
    GuideStep1 = 27,
    GuideStep2 = 28,
    GuideEnd = 29,
    ShowSuccessPanel = 30,
    ShowFailPanel = 31,
    ShowSettingPanel = 32,
    ShowShopPanel = 33,
    ShowWatchAdPanel = 34,
    ShowCashRewardPanel = 35,
    ShowTipsPanel = 36,
    ShowThemePanel = 37,
    ShowLevelsPanel = 38,
    ShowGDPRPanel = 39,
    LoadLevel = 40,
    LevelSuccess = 41,
    LevelFailed = 42,
    SettingButtonClick = 43,
    LevelsButtonClick = 44,
    RetryButtonClick = 45,
    AudioButtonClick = 46,
    MusicButtonClick = 47,
    ShopButtonClick = 48,
    ThemeButtonClick = 49,
    CollectButtonClick = 50,
    MenuButtonClick = 51,
    TipButtonClick = 52,
    CashCollectButtonClick = 53,
    CashCloseButtonClick = 54,
    LevelCellClick = 55,
    PropRecallClick = 56,
    PropHintClick = 57,
    PropShuffleClick = 58,
    FailRetryButtonClick = 59,
    FailReviveButtonClick = 60,
    SuccessRetryButtonClick = 61,
    SuccessNextButtonClick = 62,
    ShopBuyPropRecallClick = 63,
    ShopBuyPropHintClick = 64,
    ShopBuyPropShuffleClick = 65,
    ShopRewardAdClick = 66,
    WatchAdClick = 67,
    SelectSkinButtonClick = 68,
    SelectThemeButtonClick = 69,
    CampaignFrom = 70,
    TurnTable_Show = 71,
    TurnTable_Collect_More_Click = 72,
    TurnTable_Collect_Click = 73,
    TurnTable_Spin_Click = 74,
    TurnTable_SpinAgain_Click = 75,
    Show_DailyReward = 76,
    Click_DailyReard_Collect = 77,
    Click_DailyReard_Gift = 78,
};

inline constexpr int kAnalyticsEventCount = 79;

// The name an event is sent under, "PropRecallClick" for PropRecallClick; empty for a number
// outside the catalogue.
const char* AnalyticsEventName(AnalyticsEvents event);

} // namespace pv
