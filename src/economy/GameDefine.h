#pragma once
// Names of everything the game keeps in the preference store, and the few fixed places on disk.
// A key's text is its member's name, so a key read back from a file always says what it is.

#include <filesystem>

namespace pv {

// Declares a key whose text is its own name; the two can never drift apart.
#define PV_GAME_KEY(name) static constexpr const char* name = #name

class GameDefine {
public:
    PV_GAME_KEY(IsGuide);
    PV_GAME_KEY(AppFirstOpen);
    PV_GAME_KEY(AppFirstInstallVersion);
    PV_GAME_KEY(AppFirstInstallBalanceVersion);
    PV_GAME_KEY(InterstitalAdStartLevel);
    PV_GAME_KEY(InterstitalAdStep);
    PV_GAME_KEY(TurnTableState);
    PV_GAME_KEY(DailyRewardState);
    PV_GAME_KEY(TurnTableTimeCount);
    PV_GAME_KEY(FailRate4);
    PV_GAME_KEY(FailRate5);
    PV_GAME_KEY(FailRate6);
    PV_GAME_KEY(LevelUp5);
    PV_GAME_KEY(LevelUp6);
    PV_GAME_KEY(LevelUp7);
    PV_GAME_KEY(LevelUpDelayStep);
    PV_GAME_KEY(FailRateLevelCount);
    PV_GAME_KEY(AudioEffectState);
    PV_GAME_KEY(AudioMusicState);
    PV_GAME_KEY(CurrentLevel);
    PV_GAME_KEY(CurrentTheme);
    PV_GAME_KEY(BackgroundTheme);
    PV_GAME_KEY(BackPropCount);
    PV_GAME_KEY(TipPropCount);
    PV_GAME_KEY(ShufflePropCount);
    PV_GAME_KEY(PlayerMoney);
    PV_GAME_KEY(CurStarNum);
    PV_GAME_KEY(UserID);
    PV_GAME_KEY(CurrentBalance);
    PV_GAME_KEY(ShowBalance);
    PV_GAME_KEY(ShowNewBalance);
    PV_GAME_KEY(RetryLevel);
    PV_GAME_KEY(StopBalance);
    PV_GAME_KEY(Balance60);
    PV_GAME_KEY(Balance80);
    PV_GAME_KEY(Balance90);
    PV_GAME_KEY(Balance99);
    PV_GAME_KEY(ShowInterstitialAdNum);
    PV_GAME_KEY(ShowVideoAdNum);
    PV_GAME_KEY(LevelDelayCount);
    PV_GAME_KEY(NextTurnTableTime);
    PV_GAME_KEY(LastDailyRewardTime);
    PV_GAME_KEY(CashData);
    PV_GAME_KEY(CashTotal);
    PV_GAME_KEY(PlayerBalanceConfig);
    PV_GAME_KEY(BalanceLevel);

    // Opened from the settings screen.
    static constexpr const char* TermsUrl = "https://plumvale.example/terms";
    static constexpr const char* PrivacyUrl = "https://plumvale.example/privacy";

    // The host's persistent data folder, given once at start-up before anything reads a path below.
    static void SetPersistentDataPath(const std::filesystem::path& folder);
    static const std::filesystem::path& PersistentDataPath();

    // <data>/DatabasePath/, the level database's own folder. Empty while no data folder is known,
    // so nothing is ever written relative to whatever the current folder happens to be.
    static const std::filesystem::path& DatabasePath();
    // <data>/Texture/Screenshot.jpg, the picture handed to the share sheet. Empty like DatabasePath.
    static const std::filesystem::path& AskScreenShot();
};

#undef PV_GAME_KEY

} // namespace pv
