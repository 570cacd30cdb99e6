#pragma once
// The keys the game's templates and code look texts up by, named for what they label. The
// texts themselves live in the table (assets/Localization/Localization.txt), one row per key.

#include <array>

namespace pv {

class LocalizationKeys {
public:
    static constexpr const char* LevelTitle = "TEXT_NO_1";       // game screen title; {0} = level number
    static constexpr const char* GuideTapTile = "TEXT_NO_2";     // guided first level, first hint
    static constexpr const char* GuideMergeTiles = "TEXT_NO_3";  // guided first level, second hint
    static constexpr const char* BalanceRedeem = "TEXT_NO_4";    // cash panel caption; {0} = coloured amount
    static constexpr const char* KeepPlaying = "TEXT_NO_5";      // cash panel close button
    static constexpr const char* PropUndo = "TEXT_NO_6";         // undo prop
    static constexpr const char* PropHint = "TEXT_NO_7";         // hint prop
    static constexpr const char* PropShuffle = "TEXT_NO_8";      // shuffle prop
    static constexpr const char* Score = "TEXT_NO_9";            // score caption
    static constexpr const char* LevelComplete = "TEXT_NO_10";   // completion screen, win title
    static constexpr const char* NextLevel = "TEXT_NO_11";       // next-level caption; {0} = that level
    static constexpr const char* Retry = "TEXT_NO_12";           // retry button
    static constexpr const char* LevelFailed = "TEXT_NO_13";     // completion screen, loss title
    static constexpr const char* Revive = "TEXT_NO_14";          // revive button
    static constexpr const char* ReviveOffer = "TEXT_NO_15";     // loss page offer
    static constexpr const char* StarGift = "TEXT_NO_16";        // star gift caption
    static constexpr const char* TryAgain = "TEXT_NO_17";        // loss page retry caption
    static constexpr const char* NotEnoughCoins = "TEXT_NO_18";  // toast: too few coins for a shop purchase
    static constexpr const char* ShopTitle = "TEXT_NO_19";       // shop title
    static constexpr const char* FreeCoins = "TEXT_NO_20";       // shop advertisement button
    static constexpr const char* NoVideo = "TEXT_NO_21";         // toast: no rewarded advertisement ready
    static constexpr const char* Buy = "TEXT_NO_22";             // shop buy buttons
    static constexpr const char* PurchaseSuccess = "TEXT_NO_23"; // toast: shop purchase done
    static constexpr const char* FreePropTitle = "TEXT_NO_24";   // advertisement prop offer title
    static constexpr const char* FreePropOffer = "TEXT_NO_25";   // advertisement prop offer text
    static constexpr const char* WatchVideo = "TEXT_NO_26";      // watch-advertisement buttons
    static constexpr const char* Collect = "TEXT_NO_27";         // collect buttons
    static constexpr const char* DailyGiftTitle = "TEXT_NO_28";  // daily gift title
    static constexpr const char* DailyGiftPick = "TEXT_NO_29";   // daily gift prompt
    static constexpr const char* GiftTitle = "TEXT_NO_30";       // gift list title
    static constexpr const char* CashRewardTitle = "TEXT_NO_31"; // cash reward title
    static constexpr const char* CurrentBalance = "TEXT_NO_32";  // cash reward balance caption
    static constexpr const char* CashWatchOffer = "TEXT_NO_33";  // cash reward offer
    static constexpr const char* WheelTitle = "TEXT_NO_34";      // spin wheel title
    static constexpr const char* WheelSpin = "TEXT_NO_35";       // spin wheel spin button
    static constexpr const char* WheelMultiply = "TEXT_NO_36";   // spin wheel multiply button
    static constexpr const char* WheelFreeSpin = "TEXT_NO_37";   // spin wheel free-spin caption
    static constexpr const char* SettingsTitle = "TEXT_NO_38";   // settings title
    static constexpr const char* SpinAgain =
        "TEXT_NO_39"; // spin-again caption prefix, shown as text(left/allowed)
    static constexpr const char* Music = "TEXT_NO_40";         // settings music switch
    static constexpr const char* Sound = "TEXT_NO_41";         // settings sound switch
    static constexpr const char* PrivacyPolicy = "TEXT_NO_42"; // settings privacy link
    static constexpr const char* TermsOfUse = "TEXT_NO_43";    // settings terms link
    static constexpr const char* RestartLevel = "TEXT_NO_44";  // settings retry button
    static constexpr const char* Levels = "TEXT_NO_45";        // settings level-browser button
    static constexpr const char* Themes = "TEXT_NO_46";        // settings theme button and theme window title
    static constexpr const char* BackgroundsTab = "TEXT_NO_47";    // theme window skins tab
    static constexpr const char* TilesTab = "TEXT_NO_48";          // theme window tile-set tab
    static constexpr const char* LevelBrowserTitle = "TEXT_NO_49"; // level browser title
    static constexpr const char* CurrentLevel = "TEXT_NO_50";      // level browser jump button
    static constexpr const char* TotalStars = "TEXT_NO_51";        // level browser star total caption
    static constexpr const char* HowToPlayTitle = "TEXT_NO_52";    // how-to-play title
    static constexpr const char* HowToPlayText = "TEXT_NO_53";     // how-to-play text
    static constexpr const char* ComboBonus = "TEXT_NO_54";        // how-to-play cash caption
    static constexpr const char* PrivacyTitle = "TEXT_NO_55";      // consent dialog title
    static constexpr const char* PrivacyText = "TEXT_NO_56";       // consent dialog text
    static constexpr const char* PersonalisedAds = "TEXT_NO_57";   // consent dialog tick box
    static constexpr const char* Confirm = "TEXT_NO_58";           // confirm buttons
    static constexpr const char* Loading = "TEXT_NO_59";           // loading screen
    static constexpr const char* Close = "TEXT_NO_60";             // close buttons
    static constexpr const char* Locked = "TEXT_NO_61";            // locked level cell
    static constexpr const char* Free = "TEXT_NO_62";              // free offers
    static constexpr const char* ShareCopied = "TEXT_NO_63"; // toast: the share text is on the clipboard
    static constexpr const char* LevelUnreadable =
        "TEXT_NO_64"; // toast; {0} = unreadable level, {1} = the one offered
    static constexpr const char* SaveRepaired = "TEXT_NO_65"; // toast: damaged saved data set aside
    static constexpr const char* SaveFailed = "TEXT_NO_66";   // toast: progress cannot be saved

    // The house advertisements (shown by the stand-in advertising service, which names them itself).
    static constexpr const char* HouseAdBadge = "HOUSE_AD_BADGE";
    static constexpr const char* HouseAdCloseIn = "HOUSE_AD_CLOSE_IN";   // {0} = seconds
    static constexpr const char* HouseAdRewardIn = "HOUSE_AD_REWARD_IN"; // {0} = seconds
    static constexpr const char* HouseAdRewarded = "HOUSE_AD_REWARDED";
    static constexpr const char* HouseAdSkip = "HOUSE_AD_SKIP";
    static constexpr const char* HouseAdPlayNow = "HOUSE_AD_PLAY_NOW";
    static constexpr const char* HouseAdTitle1 = "HOUSE_AD_TITLE_1";
    static constexpr const char* HouseAdTitle2 = "HOUSE_AD_TITLE_2";
    static constexpr const char* HouseAdTitle3 = "HOUSE_AD_TITLE_3";
    static constexpr const char* HouseAdTitle4 = "HOUSE_AD_TITLE_4";
    static constexpr const char* ComboCount = "COMBO_COUNT"; // beside the score; {0} = chained merges

    // Every key above, so a test can hold the table to them.
    static constexpr std::array<const char*, 77> All{
        LevelTitle,
        GuideTapTile,
        GuideMergeTiles,
        BalanceRedeem,
        KeepPlaying,
        PropUndo,
        PropHint,
        PropShuffle,
        Score,
        LevelComplete,
        NextLevel,
        Retry,
        LevelFailed,
        Revive,
        ReviveOffer,
        StarGift,
        TryAgain,
        NotEnoughCoins,
        ShopTitle,
        FreeCoins,
        NoVideo,
        Buy,
        PurchaseSuccess,
        FreePropTitle,
        FreePropOffer,
        WatchVideo,
        Collect,
        DailyGiftTitle,
        DailyGiftPick,
        GiftTitle,
        CashRewardTitle,
        CurrentBalance,
        CashWatchOffer,
        WheelTitle,
        WheelSpin,
        WheelMultiply,
        WheelFreeSpin,
        SettingsTitle,
        SpinAgain,
        Music,
        Sound,
        PrivacyPolicy,
        TermsOfUse,
        RestartLevel,
        Levels,
        Themes,
        BackgroundsTab,
        TilesTab,
        LevelBrowserTitle,
        CurrentLevel,
        TotalStars,
        HowToPlayTitle,
        HowToPlayText,
        ComboBonus,
        PrivacyTitle,
        PrivacyText,
        PersonalisedAds,
        Confirm,
        Loading,
        Close,
        Locked,
        Free,
        ShareCopied,
        LevelUnreadable,
        HouseAdBadge,
        HouseAdCloseIn,
        HouseAdRewardIn,
        HouseAdRewarded,
        HouseAdSkip,
        HouseAdPlayNow,
        HouseAdTitle1,
        HouseAdTitle2,
        HouseAdTitle3,
        HouseAdTitle4,
        SaveRepaired,
        SaveFailed,
        ComboCount,
    };
};

} // namespace pv
