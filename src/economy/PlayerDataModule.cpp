/*
 * Reads and writes the player's values through PlayerPrefsUtil and keeps the level results in
 * memory beside the database. Simple values are fetched from the store at each call; the counts
 * that must stay within limits pass through InRange on the way out. Level results live in a deque,
 * with a map of pointers into it for lookup by level. OnInit fills both, and the Save methods
 * change the record first and then hand it to DBManager. Setters with listeners write before they
 * notify, so a listener that reads back sees the new value.
 */
#include "economy/PlayerDataModule.h"

#include "economy/DBManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace pv {
namespace {

constexpr Logger kLog{"PlayerDataModule"};

// Number of past levels FailRate looks at when the store holds no FailRateLevelCount.
constexpr int kDefaultFailRateLevelCount = 15;

// Brings a 64-bit result back to int by stopping at the limits instead of wrapping: 2147483648
// becomes 2147483647.
int Clamped(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr int kMaxCount = std::numeric_limits<int>::max();

} // namespace

// A stored PlayerMoney of -5 reads as 0 and is logged. The bad value is not overwritten here,
// since a getter should not write.
int PlayerDataModule::InRange(const char* key, int absent, int lo, int hi) const {
    // `absent` goes through the same check, so it should lie within [lo, hi]; otherwise a key that
    // was never written would be logged as bad.
    const int stored = PlayerPrefsUtil::GetInt(key, absent);
    if (stored >= lo && stored <= hi) return stored;
    const int used = std::clamp(stored, lo, hi);
    const auto it = m_OutOfRange.find(key);
    // Remembers the last bad value per key, so a getter called every frame logs once, while a
    // different bad value is logged anew.
    if (it == m_OutOfRange.end() || it->second != stored) {
        m_OutOfRange[key] = stored;
        kLog.Error("stored {} {} is out of range {}..{}; the game uses {}", key, stored, lo, hi, used);
    }
    return used;
}

// Both containers are emptied together, because the map's pointers would dangle once the deque is
// cleared.
void PlayerDataModule::OnInit() {
    m_LevelDataDic.clear();
    m_LevelDataList.clear();
    for (const LevelData& data : DBManager::Instance().GetLevelData()) {
        m_LevelDataList.push_back(data);
        // Points at the deque's own copy, not at the loop's `data`. Should two rows share a Key,
        // the map leads to the later one.
        m_LevelDataDic[data.Key] = &m_LevelDataList.back();
    }
}

int PlayerDataModule::CurrentLevel() const {
    return InRange(GameDefine::CurrentLevel, 0, 0, MaxLevel);
}
void PlayerDataModule::SetCurrentLevel(int value) {
    // Clamped on the way in as well, so 1000000 is stored as 999999 and InRange has nothing to
    // report later.
    PlayerPrefsUtil::SetInt(GameDefine::CurrentLevel, std::clamp(value, 0, MaxLevel));
}

int PlayerDataModule::CurrentTheme() const {
    return PlayerPrefsUtil::GetInt(GameDefine::CurrentTheme, 0);
}
void PlayerDataModule::SetCurrentTheme(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::CurrentTheme, value);
    SafeInvoke(SetThemeChange, value);
}

int PlayerDataModule::BackgroundTheme() const {
    // An unset background reads as 1, while an unset tile theme reads as 0.
    return PlayerPrefsUtil::GetInt(GameDefine::BackgroundTheme, 1);
}
void PlayerDataModule::SetBackgroundTheme(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::BackgroundTheme, value);
    SafeInvoke(SetBackgroundThemeChange, value);
}

int PlayerDataModule::CurStarNum() const {
    return InRange(GameDefine::CurStarNum, 0, 0, MaxCurStarNum);
}
void PlayerDataModule::SetCurStarNum(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::CurStarNum, value);
}

int PlayerDataModule::TotalStarNum() const {
    std::int64_t total = 0;
    // Skips the guided level's record under Key -1. The sum runs in 64 bits and is clamped at the
    // end.
    for (const LevelData& data : m_LevelDataList)
        if (data.Key >= 0) total += data.Star;
    return Clamped(total);
}

// Shared by the three prop setters. The event is raised even when the count stays the same, and
// carries the stored value: a request for -2 stores and reports 0.
void PlayerDataModule::SetPropCount(const char* key, int value, const CountChangeEvent& change) {
    const int stored = std::max(value, 0);
    PlayerPrefsUtil::SetInt(key, stored);
    SafeInvoke(change, stored);
}

int PlayerDataModule::BackPropCount() const {
    return InRange(GameDefine::BackPropCount, 0, 0, kMaxCount);
}
void PlayerDataModule::SetBackPropCount(int value) {
    SetPropCount(GameDefine::BackPropCount, value, SetBackPropCountChange);
}

int PlayerDataModule::TipPropCount() const {
    return InRange(GameDefine::TipPropCount, 0, 0, kMaxCount);
}
void PlayerDataModule::SetTipPropCount(int value) {
    SetPropCount(GameDefine::TipPropCount, value, SetTipPropCountChange);
}

int PlayerDataModule::ShufflePropCount() const {
    return InRange(GameDefine::ShufflePropCount, 0, 0, kMaxCount);
}
void PlayerDataModule::SetShufflePropCount(int value) {
    SetPropCount(GameDefine::ShufflePropCount, value, SetShufflePropCountChange);
}

int PlayerDataModule::BalanceConfig() const {
    return PlayerPrefsUtil::GetInt(GameDefine::PlayerBalanceConfig, 0);
}
void PlayerDataModule::SetBalanceConfig(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::PlayerBalanceConfig, value);
}

int PlayerDataModule::BalanceLevel() const {
    return PlayerPrefsUtil::GetInt(GameDefine::BalanceLevel, 0);
}
void PlayerDataModule::SetBalanceLevel(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::BalanceLevel, value);
}

bool PlayerDataModule::ShowBalance() const {
    // Only exactly 1 counts as true; any other stored number reads as false.
    return PlayerPrefsUtil::GetInt(GameDefine::ShowBalance, 0) == 1;
}
void PlayerDataModule::SetShowBalance(bool value) {
    PlayerPrefsUtil::SetInt(GameDefine::ShowBalance, value ? 1 : 0);
}

bool PlayerDataModule::ShowNewBalance() const {
    return PlayerPrefsUtil::GetInt(GameDefine::ShowNewBalance, 0) == 1;
}
void PlayerDataModule::SetShowNewBalance(bool value) {
    PlayerPrefsUtil::SetInt(GameDefine::ShowNewBalance, value ? 1 : 0);
}

Decimal PlayerDataModule::Balance() const {
    return PlayerPrefsUtil::GetDecimal(GameDefine::CurrentBalance, Decimal());
}
void PlayerDataModule::SetBalance(const Decimal& value) {
    PlayerPrefsUtil::SetDecimal(GameDefine::CurrentBalance, value);
}

int PlayerDataModule::Money() const {
    // A player with no stored coins has 200. The key is first written by UpdateMoney, so spending
    // 50 at that point stores 150.
    return InRange(GameDefine::PlayerMoney, 200, 0, kMaxCount);
}

int PlayerDataModule::ShowInterstitialAdNum() const {
    return PlayerPrefsUtil::GetInt(GameDefine::ShowInterstitialAdNum, 0);
}
void PlayerDataModule::SetShowInterstitialAdNum(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::ShowInterstitialAdNum, value);
}

int PlayerDataModule::ShowVideoAdNum() const {
    return PlayerPrefsUtil::GetInt(GameDefine::ShowVideoAdNum, 0);
}
void PlayerDataModule::SetShowVideoAdNum(int value) {
    PlayerPrefsUtil::SetInt(GameDefine::ShowVideoAdNum, value);
}

const LevelData* PlayerDataModule::GetLevelData(int Level) const {
    const auto found = m_LevelDataDic.find(Level);
    return found == m_LevelDataDic.end() ? nullptr : found->second;
}

// Appends an empty record and indexes it, without saving. Callers first check that the level has
// none, since a second record would stay in the list and be counted twice in TotalStarNum.
LevelData& PlayerDataModule::AddRecord(int Level) {
    LevelData& data = m_LevelDataList.emplace_back();
    data.Key = Level;
    m_LevelDataDic[Level] = &data;
    return data;
}

// A first result is stored as it comes, even with 0 stars; later ones are compared with the best
// so far.
void PlayerDataModule::SaveLevelData(int Level, int Star, int Score) {
    const auto found = m_LevelDataDic.find(Level);
    if (found == m_LevelDataDic.end()) {
        LevelData& data = AddRecord(Level);
        data.Star = Star;
        data.Score = Score;
        DBManager::Instance().SaveLevelData(data);
        return;
    }
    LevelData& data = *found->second;
    // Stars and score improve independently. With 2 stars and 500 points on record, a result of 3
    // and 400 gives 3 and 500, a result of 1 and 600 gives 2 and 600, and 2 and 500 returns
    // without a write.
    if (Score > data.Score)
        data.Score = Score;
    else if (data.Star >= Star)
        return;
    if (data.Star < Star) data.Star = Star;
    DBManager::Instance().SaveLevelData(data);
}

// A level lost before it was ever won gets a record with 0 stars and score 0. The addition is done
// in 64 bits, so a full counter stays at its maximum.
void PlayerDataModule::SaveFailCount(int Level) {
    const auto found = m_LevelDataDic.find(Level);
    LevelData& data = found == m_LevelDataDic.end() ? AddRecord(Level) : *found->second;
    data.FailCount = Clamped(std::int64_t{data.FailCount} + 1);
    DBManager::Instance().SaveLevelData(data);
}

// Counts restarts the way SaveFailCount counts losses. FailRate reads FailCount alone, so a
// restart doesn't change the rate.
void PlayerDataModule::SaveRetryCount(int Level) {
    const auto found = m_LevelDataDic.find(Level);
    LevelData& data = found == m_LevelDataDic.end() ? AddRecord(Level) : *found->second;
    data.RetryCount = Clamped(std::int64_t{data.RetryCount} + 1);
    DBManager::Instance().SaveLevelData(data);
}

float PlayerDataModule::FailRate(int level) const {
    const int window = PlayerPrefsUtil::GetInt(GameDefine::FailRateLevelCount, kDefaultFailRateLevelCount);
    // Before the first level there is nothing to measure, and a window of no levels measures
    // nothing either; both answer "never fails" instead of dividing by zero.
    if (level <= 0 || window <= 0) return 0.0f;
    // Level 20 with a window of 15 examines levels 5 to 19; level 4 examines 0 to 3. The level
    // itself is left out.
    const int lowest = std::max(0, level - window);
    int failed = 0;
    for (int examined = level - 1; examined >= lowest; --examined) {
        // A level without a record was never lost.
        const LevelData* data = GetLevelData(examined);
        if (data && data->FailCount > 0) ++failed;
    }
    // Equals the number of levels examined, so early levels aren't diluted: one lost level before
    // level 4 gives 1/4, and three lost before level 20 give 3/15.
    const int divisor = level >= window ? window : level;
    return static_cast<float>(failed) / static_cast<float>(divisor);
}

void PlayerDataModule::UpdateMoney(int ProcessMoney) {
    if (ProcessMoney == 0) return;
    // Added in 64 bits, then held between 0 and the int maximum. Taking 300 from 200 leaves 0,
    // with no sign to the caller that it fell short, so check Money() before selling something.
    const int money = std::max(Clamped(std::int64_t{Money()} + ProcessMoney), 0);
    PlayerPrefsUtil::SetInt(GameDefine::PlayerMoney, money);
    SafeInvoke(SetMoneyCountChange, money);
}

void PlayerDataModule::SafeInvoke(const CountChangeEvent& action, int count) {
    if (action.HasSubscribers()) action.Invoke(count);
}

} // namespace pv
