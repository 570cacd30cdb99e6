/*
 * Looks up the text of an analytics event in a constant table whose positions follow the
 * enumeration's numbers. The table, the enumeration and kAnalyticsEventCount must change together.
 * A surplus string does not compile, but a missing one leaves a null pointer in the last slot, and
 * a string out of place sends events under the wrong name without any error.
 */
#include "services/AnalyticsEvents.h"

#include <array>
#include <cstddef>

namespace pv {
namespace {

// Indexed by the member's number.
constexpr std::array<const char*, kAnalyticsEventCount> kNames{
    "kochava_campaign",
    "install_network",
    "install_creative",
    "install_site",
    "AdClick",
    "AdView",
    "HalfHourDuration",
    "InstallSite",
    "GDPRRequestFail",
    "GDPRRequestSuccess",
    "GDPRStateChange",
    "FacebookDeepLink",
    "AdjustAttribution",
    "Campaign",
    "CampaignLevel",
    "FirstOpen",
    "PassLevel10",
    "PassLevel30",
    "InterstitialAdClick",
    "UserLevel4",
    "UserLevel5",
    "UserLevel6",
    "LevelOfStopBalance",
    "LevelOfBalance60",
    "LevelOfBalance80",
    "LevelOfBalance90",
    "LevelOfBalance99",
    "GuideStep1",
    "GuideStep2",
    "GuideEnd",
    "ShowSuccessPanel",
    "ShowFailPanel",
    "ShowSettingPanel",
    "ShowShopPanel",
    "ShowWatchAdPanel",
    "ShowCashRewardPanel",
    "ShowTipsPanel",
    "ShowThemePanel",
    "ShowLevelsPanel",
    "ShowGDPRPanel",
    "LoadLevel",
    "LevelSuccess",
    "LevelFailed",
    "SettingButtonClick",
    "LevelsButtonClick",
    "RetryButtonClick",
    "AudioButtonClick",
    "MusicButtonClick",
    "ShopButtonClick",
    "ThemeButtonClick",
    "CollectButtonClick",
    "MenuButtonClick",
    "TipButtonClick",
    "CashCollectButtonClick",
    "CashCloseButtonClick",
    "LevelCellClick",
    "PropRecallClick",
    "PropHintClick",
    "PropShuffleClick",
    "FailRetryButtonClick",
    "FailReviveButtonClick",
    "SuccessRetryButtonClick",
    "SuccessNextButtonClick",
    "ShopBuyPropRecallClick",
    "ShopBuyPropHintClick",
    "ShopBuyPropShuffleClick",
    "ShopRewardAdClick",
    "WatchAdClick",
    "SelectSkinButtonClick",
    "SelectThemeButtonClick",
    "CampaignFrom",
    "TurnTable_Show",
    "TurnTable_Collect_More_Click",
    "TurnTable_Collect_Click",
    "TurnTable_Spin_Click",
    "TurnTable_SpinAgain_Click",
    "Show_DailyReward",
    "Click_DailyReard_Collect",
    "Click_DailyReard_Gift",
};

} // namespace

const char* AnalyticsEventName(AnalyticsEvents event) {
    // Signed, so that a negative number stays negative and is caught by the lower bound below.
    const auto index = static_cast<std::int32_t>(event);
    // The last valid number is 78; 79 and -1 both give an empty string, so callers can build a
    // std::string from the result without a null check.
    if (index < 0 || index >= kAnalyticsEventCount) return "";
    // PropRecallClick is 56 and picks the 57th string, counting from one.
    return kNames[static_cast<std::size_t>(index)];
}

} // namespace pv
