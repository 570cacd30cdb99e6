#pragma once
// The one place the game asks for the player's values: level, props, coins, stars, themes, cash.
//
// Every getter reads the preference store and every setter writes it at once, so nothing but the
// level results is held here. The results are loaded from the level database on first use and
// kept for the run; a change goes to the record here first, then to the database.
//
// The inventory and theme setters tell their listeners the value that was stored, after storing it.

#include "economy/CountChangeEvent.h"
#include "economy/LevelData.h"
#include "engine/base/Decimal.h"
#include "services/Singleton.h"

#include <deque>
#include <map>
#include <string>

namespace pv {

class PlayerDataModule : public Singleton<PlayerDataModule> {
public:
    void OnInit() override;

    // The furthest level the player has unlocked. A stored value the game cannot play (below 0,
    // or past MaxLevel, where the next level's number would no longer fit) reads as the nearest
    // playable one, with one log line.
    static constexpr int MaxLevel = 999'999;
    int CurrentLevel() const;
    void SetCurrentLevel(int value);

    // The tile picture set; raises SetThemeChange.
    int CurrentTheme() const;
    void SetCurrentTheme(int value);

    // The game screen's background; raises SetBackgroundThemeChange.
    int BackgroundTheme() const;
    void SetBackgroundTheme(int value);

    // Stars collected toward the next star gift: 0 to MaxCurStarNum (a gift opens at one more).
    static constexpr int MaxCurStarNum = 14;
    int CurStarNum() const;
    void SetCurStarNum(int value);

    // Best stars of every regular level; the guided first level counts nothing.
    int TotalStarNum() const;

    // Props owned; a stored count below 0 reads as 0. A negative count is stored as 0; each raises its event
    // with the stored count.
    int BackPropCount() const;
    void SetBackPropCount(int value);
    int TipPropCount() const;
    void SetTipPropCount(int value);
    int ShufflePropCount() const;
    void SetShufflePropCount(int value);

    int BalanceConfig() const;
    void SetBalanceConfig(int value);
    int BalanceLevel() const;
    void SetBalanceLevel(int value);

    bool ShowBalance() const;
    void SetShowBalance(bool value);
    bool ShowNewBalance() const;
    void SetShowNewBalance(bool value);

    // The cash balance, exact, kept as the decimal's text.
    Decimal Balance() const;
    void SetBalance(const Decimal& value);

    // Coins; changed through UpdateMoney only. A stored count below 0 reads as 0.
    int Money() const;

    int ShowInterstitialAdNum() const;
    void SetShowInterstitialAdNum(int value);
    int ShowVideoAdNum() const;
    void SetShowVideoAdNum(int value);

    // The record of a level, or nullptr when it was never played to an end. Valid for the run.
    const LevelData* GetLevelData(int Level) const;
    // A won level: stars and score each only ever go up, and nothing is written unless one did.
    void SaveLevelData(int Level, int Star, int Score);
    // A lost level and a restarted one: one more on the counter.
    void SaveFailCount(int Level);
    void SaveRetryCount(int Level);

    // The share of the last FailRateLevelCount levels before `level` that were lost at least once.
    float FailRate(int level) const;

    // Adds (or with a negative number takes) coins, never below 0; 0 changes and raises nothing.
    void UpdateMoney(int ProcessMoney);

    // Calls the listeners of `action`, if it has any, with `count`.
    static void SafeInvoke(const CountChangeEvent& action, int count);

    // Results in the order the database answered them, new levels appended.
    const std::deque<LevelData>& LevelDataList() const { return m_LevelDataList; }
    // The same records by level.
    const std::map<int, LevelData*>& LevelDataDic() const { return m_LevelDataDic; }

    CountChangeEvent SetBackPropCountChange;
    CountChangeEvent SetTipPropCountChange;
    CountChangeEvent SetShufflePropCountChange;
    CountChangeEvent SetMoneyCountChange;
    CountChangeEvent SetThemeChange;
    CountChangeEvent SetBackgroundThemeChange;

private:
    LevelData& AddRecord(int Level);
    void SetPropCount(const char* key, int value, const CountChangeEvent& change);
    // The stored int under `key` kept within [lo, hi]; a value outside reads as the nearest bound,
    // logged once per key and value however often it is read. The store keeps it until the game
    // writes that key.
    int InRange(const char* key, int absent, int lo, int hi) const;

    // A deque keeps every record where it is while new ones are appended, so the map may point in.
    std::deque<LevelData> m_LevelDataList;
    std::map<int, LevelData*> m_LevelDataDic;
    // Key -> the out-of-range value last logged for it.
    mutable std::map<std::string, int, std::less<>> m_OutOfRange;
};

} // namespace pv
