#pragma once
// Every event the game raises over the bus, by the exact text listeners register under. All of
// them are raised without a value.

namespace pv {

class EventName {
public:
    // Back key with no window open, outside the loading and home scenes.
    static constexpr const char* UI_EVENT_BACK_ESCAPE = "UI_EVENT_BACK_ESCAPE";
    // The board has built a level; every tile group refreshes.
    static constexpr const char* EVENT_REFRESH_CARDGROUP_ANI_COMPLETE =
        "EVENT_REFRESH_CARDGROUP_ANI_COMPLETE";
    // Kept for the money display; nothing raises it.
    static constexpr const char* UI_EVENT_REFRESH_MONEY_NUM = "UI_EVENT_REFRESH_MONEY_NUM";
    // The player picked a theme; theme items update their selected mark.
    static constexpr const char* UI_THEME_REFRESH = "UI_THEME_REFRESH";
    // An attributed install brought a known campaign code; the balance shows again.
    static constexpr const char* UI_BALANCE_REFRESH = "UI_BALANCE_REFRESH";
    // The spin-wheel window closed after at least one spin.
    static constexpr const char* GAME_TRUNTABLE_SPIN = "GAME_TRUNTABLE_SPIN";

    // Advertising: loads, shows and dismissals. Audio pauses while an advertisement is on screen.
    static constexpr const char* ADS_VIDEO_LOAD_READY = "ADS_VIDEO_LOAD_READY";
    static constexpr const char* ADS_INTERSTITAL_LOAD_READY = "ADS_INTERSTITAL_LOAD_READY";
    static constexpr const char* ADS_INTERSTITAL_LOAD_FAIL = "ADS_INTERSTITAL_LOAD_FAIL";
    static constexpr const char* ADS_INTERSTITAL_SHOW_FAIL = "ADS_INTERSTITAL_SHOW_FAIL";
    static constexpr const char* ADS_INTERSTITAL_OPEN = "ADS_INTERSTITAL_OPEN";
    static constexpr const char* ADS_INTERSTITAL_CLOSE = "ADS_INTERSTITAL_CLOSE";
    static constexpr const char* ADS_REWARD_OPEN = "ADS_REWARD_OPEN";
    static constexpr const char* ADS_REWARD_CLOSE = "ADS_REWARD_CLOSE";
    static constexpr const char* ADS_REWARD_SHOW_FAIL = "ADS_REWARD_SHOW_FAIL";
};

} // namespace pv
