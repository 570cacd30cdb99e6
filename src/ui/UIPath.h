#pragma once
// Where each window's template is registered. The consent dialog has no entry: its one opener
// names "GDPRDialog" itself.

namespace pv {

class UIPath {
public:
    static constexpr const char* ExplorePanel = "Prefabs/ExplorePanel";
    static constexpr const char* ThemePanel = "Prefabs/ThemePanel";
    static constexpr const char* ShopPanel = "Prefabs/ShopPanel";
    static constexpr const char* SettingPanel = "Prefabs/SettingPanel";
    static constexpr const char* AdRewardPanel = "Prefabs/AdRewardPanel";
    static constexpr const char* GiftRewardPanel = "Prefabs/GiftRewardPanel";
    static constexpr const char* TipsPanel = "Prefabs/TipsPanel";
    static constexpr const char* TurnTablePanel = "Prefabs/TurnTablePanel";
    static constexpr const char* DailyRewardPanel = "Prefabs/DailyRewardPanel";
    static constexpr const char* CashRewardPanel = "Prefabs/CashRewardPanel";
};

} // namespace pv
