// The winning tap of a level, with the game stopped after every number of its writes: the next
// start either has the level as it was before the tap or the whole win (result, next level, coins,
// gift stars), never something in between.
//
// A stop is a pair of stores that take the first N writes after the tap and refuse every later
// one, as if the process had been killed there; the game is then torn down and started again over
// what the stores hold.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/CompletePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// How many more writes both stores take together; unlimited until set.
struct WriteBudget {
    std::optional<int> left;
    int used = 0;

    bool Take() {
        if (left && *left == 0) return false;
        if (left) --*left;
        ++used;
        return true;
    }
};

class BudgetPreferenceStore final : public PreferenceStore {
public:
    BudgetPreferenceStore(PreferenceStore& store, WriteBudget& budget) : m_store(store), m_budget(budget) {}
    bool HasKey(std::string_view key) const override { return m_store.HasKey(key); }
    int GetInt(std::string_view key, int d) const override { return m_store.GetInt(key, d); }
    bool SetInt(std::string_view key, int v) override { return m_budget.Take() && m_store.SetInt(key, v); }
    float GetFloat(std::string_view key, float d) const override { return m_store.GetFloat(key, d); }
    bool SetFloat(std::string_view key, float v) override {
        return m_budget.Take() && m_store.SetFloat(key, v);
    }
    std::string GetString(std::string_view key, std::string_view d) const override {
        return m_store.GetString(key, d);
    }
    bool SetString(std::string_view key, std::string_view v) override {
        return m_budget.Take() && m_store.SetString(key, v);
    }
    bool DeleteKey(std::string_view key) override { return m_budget.Take() && m_store.DeleteKey(key); }
    bool DeleteAll() override { return m_budget.Take() && m_store.DeleteAll(); }

private:
    PreferenceStore& m_store;
    WriteBudget& m_budget;
};

class BudgetObjectDatabase final : public ObjectDatabase {
public:
    BudgetObjectDatabase(ObjectDatabase& db, WriteBudget& budget) : m_db(db), m_budget(budget) {}
    bool Open(const std::filesystem::path& folder, int number) override { return m_db.Open(folder, number); }
    void Close() override { m_db.Close(); }
    bool IsOpen() const override { return m_db.IsOpen(); }
    bool DeclareTable(const DbTableSchema& schema) override { return m_db.DeclareTable(schema); }
    bool Insert(std::string_view table, const DbRecord& record) override {
        return m_budget.Take() && m_db.Insert(table, record);
    }
    bool Update(std::string_view table, const DbRecord& record) override {
        return m_budget.Take() && m_db.Update(table, record);
    }
    std::optional<std::int64_t> CountByKey(std::string_view table, const DbValue& key) override {
        return m_db.CountByKey(table, key);
    }
    std::optional<std::vector<DbRecord>> SelectAll(std::string_view table) override {
        return m_db.SelectAll(table);
    }
    bool DropTable(std::string_view table) override { return m_budget.Take() && m_db.DropTable(table); }
    bool DeleteDatabase(const std::filesystem::path& folder, int number) override {
        return m_budget.Take() && m_db.DeleteDatabase(folder, number);
    }
    bool DeleteFolderContents(const std::filesystem::path& folder) override {
        return m_budget.Take() && m_db.DeleteFolderContents(folder);
    }

private:
    ObjectDatabase& m_db;
    WriteBudget& m_budget;
};

constexpr int kLevel = 2;
constexpr int kStarsBefore = 4;
constexpr int kScoreBefore = 230;

class InterruptedWin : public ::testing::Test {
protected:
    void SetUp() override {
        // Two places; one 3 left on the board over a tray of 5, 3: taking it merges and wins.
        resources.WriteLevel(kLevel, LevelJson(kLevel, 3, {{{0, 0}, {1, 0}}}, {100, 200, 300, 400}));
        prefs.SetInt(GameDefine::CurrentLevel, kLevel);
        prefs.SetInt(GameDefine::CurStarNum, kStarsBefore);
        // The per-merge cash mode: a new level won pays a cash bonus as well.
        prefs.SetInt(GameDefine::ShowBalance, 1);
        prefs.SetString(GameController::LevelHistoryStr,
                        Snapshot(kLevel, 1, {{0, 0, 0, 3}}, {5, 3}, kScoreBefore).ToJson());
    }

    // Plays the winning tap and lets the completion screen run out, the stores taking `writes`
    // writes after the tap (none: all). Answers how many writes were made after the tap.
    int PlayTheWin(std::optional<int> writes) {
        WriteBudget budget;
        BudgetPreferenceStore cutPrefs(prefs, budget);
        BudgetObjectDatabase cutDb(db, budget);
        TestGame game(resources, cutPrefs, cutDb);
        game.RunFor(TestGame::kLoaded);
        EXPECT_EQ(game.board->CardCount(), 1);
        Card* last = game.FirstOpen();
        if (!last) {
            ADD_FAILURE() << "no tile to take";
            return 0;
        }
        budget.used = 0;
        budget.left = writes;
        game.Tap(last);
        game.RunFor(8.0);
        return budget.used;
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
};

} // namespace

TEST_F(InterruptedWin, AStopAtAnyWriteOfTheWinKeepsTheLevelOrFinishesTheWholeWin) {
    const int total = PlayTheWin(std::nullopt);
    ASSERT_GE(total, 4) << "the win stores its result, the next level, the coins and the gift stars";
    // The run that went through is the last case; start again from the stores before the tap.
    int kept = 0;
    int won = 0;
    for (int writes = 0; writes <= total; ++writes) {
        SCOPED_TRACE("stopped after " + std::to_string(writes) + " of " + std::to_string(total) + " writes");
        prefs.DeleteAll();
        db = MemoryObjectDatabase();
        SetUp();
        PlayTheWin(writes);

        TestGame next(resources, prefs, db);
        next.RunFor(TestGame::kLoaded);
        PlayerDataModule& player = PlayerDataModule::Instance();
        const LevelData* record = player.GetLevelData(kLevel);
        if (player.CurrentLevel() == kLevel) {
            ++kept;
            // As before the tap: the same board, tray and score, nothing paid.
            EXPECT_EQ(next.game->LevelID, kLevel);
            EXPECT_EQ(next.Board(), (BoardState{{0, 0.0f, 0.0f, 3}}));
            EXPECT_EQ(next.TrayValues(), (std::vector<std::int32_t>{5, 3}));
            EXPECT_EQ(next.game->Score, kScoreBefore);
            EXPECT_EQ(record, nullptr);
            EXPECT_EQ(player.Money(), 200);
            EXPECT_EQ(player.CurStarNum(), kStarsBefore);
            EXPECT_TRUE(player.Balance().IsZero());
        } else {
            ++won;
            EXPECT_EQ(player.CurrentLevel(), kLevel + 1);
            EXPECT_EQ(next.game->LevelID, kLevel + 1);
            EXPECT_GT(next.board->CardCount(), 0) << "the next level is dealt";
            ASSERT_NE(record, nullptr) << "the result is stored";
            EXPECT_EQ(record->Star, 3);
            EXPECT_EQ(record->Score, kScoreBefore + 30 + 200);
            EXPECT_GE(player.Money(), 200 + CompletePanel::MinCoins) << "coins paid once";
            EXPECT_LT(player.Money(), 200 + CompletePanel::MaxCoinsExclusive) << "coins paid once";
            EXPECT_EQ(player.CurStarNum(), kStarsBefore + 3) << "gift stars counted once";
            // The first levels pay 0.20 to 0.30.
            EXPECT_GE(player.Balance(), *Decimal::Parse("0.2")) << "cash bonus paid";
            EXPECT_LE(player.Balance(), *Decimal::Parse("0.3")) << "cash bonus paid once";
            EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::PendingWinStr), "");
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(won, 0);
}

TEST_F(InterruptedWin, ADamagedPendingWinIsDroppedWithOneLineAndChangesNothing) {
    for (const char* stored : {"{not json", R"({"Level":2,"Star":3})",
                               R"({"Level":"2","Star":3,"Score":1,)"
                               R"("IsOldLevel":false,"AddStarNum":3,)"
                               R"("Money":200,"CurStarNum":4})"}) {
        SCOPED_TRACE(stored);
        prefs.SetString(GameController::PendingWinStr, stored);
        ErrorLines errors;
        TestGame game(resources, prefs, db);
        game.RunFor(TestGame::kLoaded);
        EXPECT_EQ(
            std::count_if(errors.Lines.begin(), errors.Lines.end(),
                          [](const std::string& l) { return l.find("pending win") != std::string::npos; }),
            1);
        EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::PendingWinStr), "");
        EXPECT_EQ(PlayerDataModule::Instance().CurrentLevel(), kLevel);
        EXPECT_EQ(game.Board(), (BoardState{{0, 0.0f, 0.0f, 3}})) << "the level resumes as it was";
        EXPECT_EQ(PlayerDataModule::Instance().Money(), 200);
    }
}
