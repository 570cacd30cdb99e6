/*
 * Checks how the player-data module turns setter calls, coin changes and level results into stored
 * values, events and derived figures. Tests act on the singleton module and then look at the
 * preference store, the counting database or a listener directly, so a wrong value cannot hide
 * behind the getter that shares its code. Relaunch() destroys the module and closes the database;
 * what can be read afterwards must have come from the stores. Preferences and level records
 * outlive a relaunch, so table-driven tests clear what the previous case left before they store
 * their own.
 */
#include "PlayerDataFixture.h"
#include "backends/LogCapture.h"

#include <climits>
#include <memory>

using namespace pv;
using pv::test::ChangeListener;

namespace {

// GoogleTest builds a new fixture object for each test, so Prefs and Db start empty there. Between
// the cases of one test nothing is reset unless the loop does it.
class PlayerDataModuleTest : public test::PlayerDataTest {};

TEST_F(PlayerDataModuleTest, FreshInstallStartsWithTheDocumentedDefaults) {
    PlayerDataModule& player = Player();
    EXPECT_EQ(player.Money(), 200);
    EXPECT_EQ(player.BackgroundTheme(), 1);
    for (int value :
         {player.CurrentLevel(), player.CurrentTheme(), player.CurStarNum(), player.BackPropCount(),
          player.TipPropCount(), player.ShufflePropCount(), player.BalanceConfig(), player.BalanceLevel(),
          player.ShowInterstitialAdNum(), player.ShowVideoAdNum(), player.TotalStarNum()})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(player.Balance(), Decimal());
    EXPECT_FALSE(player.ShowBalance());
    EXPECT_FALSE(player.ShowNewBalance());
    EXPECT_TRUE(player.LevelDataList().empty());
    // A level without a record is answered with a null pointer, not with a zeroed record, so
    // callers have to check before they read through it.
    EXPECT_EQ(player.GetLevelData(0), nullptr);
    // Reading wrote nothing.
    EXPECT_EQ(Prefs.Size(), 0u);
}

// Each inventory and theme setter stores, then tells its own listeners (and no others) the value
// it stored: a negative prop count is stored as 0, a theme as given.
TEST_F(PlayerDataModuleTest, SettersStoreThenRaiseOnlyTheirOwnEvent) {
    using Set = void (PlayerDataModule::*)(int);
    using Get = int (PlayerDataModule::*)() const;
    using Event = CountChangeEvent PlayerDataModule::*;
    // Each case looks up its own event here by comparing member pointers; the others are expected
    // to stay silent. An event added to the module belongs in this list too, or a setter raising
    // it by mistake goes unnoticed. Money has no case of its own in this test and is here for that
    // silence check.
    const Event events[] = {&PlayerDataModule::SetBackPropCountChange,
                            &PlayerDataModule::SetTipPropCountChange,
                            &PlayerDataModule::SetShufflePropCountChange,
                            &PlayerDataModule::SetMoneyCountChange,
                            &PlayerDataModule::SetThemeChange,
                            &PlayerDataModule::SetBackgroundThemeChange};
    struct Case {
        const char* key;
        Set set;
        Get get;
        Event event;
        int given;
        int stored;
    };
    // The BackgroundTheme row stores 0 although the default is 1, which shows that a stored zero
    // is not taken for a missing value. The first BackPropCount row ends at 0, the value an empty
    // store already gives, and still expects its event: setters raise on a call, not on a
    // difference.
    const Case cases[] = {
        {"BackPropCount", &PlayerDataModule::SetBackPropCount, &PlayerDataModule::BackPropCount,
         &PlayerDataModule::SetBackPropCountChange, -3, 0},
        {"BackPropCount", &PlayerDataModule::SetBackPropCount, &PlayerDataModule::BackPropCount,
         &PlayerDataModule::SetBackPropCountChange, 4, 4},
        {"TipPropCount", &PlayerDataModule::SetTipPropCount, &PlayerDataModule::TipPropCount,
         &PlayerDataModule::SetTipPropCountChange, INT_MIN, 0},
        {"ShufflePropCount", &PlayerDataModule::SetShufflePropCount, &PlayerDataModule::ShufflePropCount,
         &PlayerDataModule::SetShufflePropCountChange, -1, 0},
        {"CurrentTheme", &PlayerDataModule::SetCurrentTheme, &PlayerDataModule::CurrentTheme,
         &PlayerDataModule::SetThemeChange, 3, 3},
        {"BackgroundTheme", &PlayerDataModule::SetBackgroundTheme, &PlayerDataModule::BackgroundTheme,
         &PlayerDataModule::SetBackgroundThemeChange, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " set to " << c.given);
        PlayerDataModule& player = Player();
        // The handlers point at these objects, which end with the iteration, so the module holding
        // the handlers has to be destroyed before the closing brace.
        ChangeListener listeners[std::size(events)];
        // The value must already be stored when the listener hears of it.
        int readInHandler = -100;
        // No case stores -100, so a handler that was not called leaves a value that fails the
        // comparison below.
        auto checkStored = [&](int) { readInHandler = (player.*c.get)(); };
        (player.*c.event).Add(checkStored);
        for (std::size_t i = 0; i < std::size(events); ++i)
            (player.*events[i]).Add(listeners[i].Handler());

        (player.*c.set)(c.given);

        // Read from the store itself, with a fallback that no case stores. With a fallback of 0, a
        // setter that wrote nothing would pass in the rows that expect 0.
        EXPECT_EQ(Prefs.GetInt(c.key, -100), c.stored);
        EXPECT_EQ((player.*c.get)(), c.stored);
        EXPECT_EQ(readInHandler, c.stored);
        for (std::size_t i = 0; i < std::size(events); ++i) {
            const std::vector<int> expected =
                events[i] == c.event ? std::vector<int>{c.stored} : std::vector<int>{};
            EXPECT_EQ(listeners[i].Seen, expected) << "event " << i;
        }
        test::ForgetPlayerData(); // drops the listeners with the module
        // Forgetting the player data also destroyed DBManager. The new instance needs its database
        // before the next Player() call loads records from it.
        DBManager::Instance().SetDatabase(&Db);
    }
}

TEST_F(PlayerDataModuleTest, UpdateMoneyAddsFloorsAtZeroAndIgnoresZero) {
    struct Case {
        int before; // -1: never stored
        int change;
        int after;
        std::vector<int> raised;
    };
    // An absent count starts from the default 200, so -500 gives 200 - 500 = -300, stored as 0. At
    // the other end INT_MAX - 5 + 100 does not fit an int and stops at INT_MAX. The last row ends
    // where it began, yet a non-zero change still writes and raises.
    const Case cases[] = {
        {-1, 0, 200, {}},
        {200, -500, 0, {0}},
        {-1, -500, 0, {0}},
        {200, 35, 235, {235}},
        {INT_MAX - 5, 100, INT_MAX, {INT_MAX}},
        {0, -1, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " coins, change " << c.change);
        // The same module lives through all the cases while the store is changed underneath it, so
        // the rows rely on Money() following the store and not a value remembered from the case
        // before.
        Prefs.DeleteAll();
        if (c.before >= 0) Prefs.SetInt("PlayerMoney", c.before);
        ChangeListener listener;
        Player().SetMoneyCountChange.Add(listener.Handler());

        Player().UpdateMoney(c.change);

        EXPECT_EQ(Player().Money(), c.after);
        EXPECT_EQ(listener.Seen, c.raised);
        // A change of 0 writes nothing at all.
        EXPECT_EQ(Prefs.HasKey("PlayerMoney"), c.before >= 0 || c.change != 0);
        // Handler() makes a new value, and Remove finds the registered one because owner and
        // method match. Without this the module would keep a handler to a listener that ends with
        // the iteration.
        Player().SetMoneyCountChange.Remove(listener.Handler());
    }
}

// A listener that registers in its set-up and takes itself out in its tear-down.
class ThemeTile {
public:
    // The log is held by reference and must outlive the tile; the tests declare it first for that
    // reason.
    explicit ThemeTile(std::vector<int>& log) : m_log(log) {
        PlayerDataModule::Instance().SetThemeChange.Add(SetCountChange::Of(this, &ThemeTile::SetThemeChange));
    }
    // Runs while the module still exists: a tile local to a test ends with the test body, before
    // TearDown lets the singletons go.
    ~ThemeTile() {
        PlayerDataModule::Instance().SetThemeChange.Remove(
            SetCountChange::Of(this, &ThemeTile::SetThemeChange));
    }
    // The registration is tied to this object's address, so a copy would exist without one of its
    // own.
    ThemeTile(const ThemeTile&) = delete;
    ThemeTile& operator=(const ThemeTile&) = delete;

    void SetThemeChange(int themeId) { m_log.push_back(themeId); }

private:
    std::vector<int>& m_log;
};

// Both tiles register the same method, so the owner has to be part of the match. Ending the first
// must take out its entry alone: theme 1 reaches both logs, theme 2 only the second.
TEST_F(PlayerDataModuleTest, ListenersLeaveByOwnerAndMethodAlsoFromTheirTearDown) {
    std::vector<int> firstLog, secondLog;
    auto first = std::make_unique<ThemeTile>(firstLog);
    auto second = std::make_unique<ThemeTile>(secondLog);
    Player().SetCurrentTheme(1);
    first.reset();
    EXPECT_EQ(Player().SetThemeChange.Count(), 1u);
    Player().SetCurrentTheme(2);
    EXPECT_EQ(firstLog, std::vector<int>{1});
    EXPECT_EQ(secondLog, (std::vector<int>{1, 2}));

    // Taking out a handler nobody registered changes nothing.
    ChangeListener stranger;
    Player().SetThemeChange.Remove(stranger.Handler());
    EXPECT_EQ(Player().SetThemeChange.Count(), 1u);
}

TEST_F(PlayerDataModuleTest, ListenerDestroyedDuringARaiseIsNotCalledAfterwards) {
    std::vector<int> log;
    auto doomed = std::make_unique<ThemeTile>(log);
    std::vector<int> earlierSaw;
    // An earlier listener that ends the tile (as a theme change rebuilding the board would).
    auto destroyer = [&](int theme) {
        earlierSaw.push_back(theme);
        doomed.reset();
    };
    // The tile registered itself in its constructor, ahead of the destroyer. It is taken out and
    // added again so that the raise reaches the destroyer first; in the old order the tile would
    // be called while still alive and the test would prove nothing.
    Player().SetThemeChange.Remove(SetCountChange::Of(doomed.get(), &ThemeTile::SetThemeChange));
    Player().SetThemeChange.Add(destroyer);
    Player().SetThemeChange.Add(SetCountChange::Of(doomed.get(), &ThemeTile::SetThemeChange));

    Player().SetCurrentTheme(4); // ASan reports it if the destroyed tile were still called

    EXPECT_EQ(earlierSaw, std::vector<int>{4});
    EXPECT_TRUE(log.empty());
    // The entry left is the destroyer's. The tile's destructor removed its own during the raise,
    // so removal has to work while the event is being walked.
    EXPECT_EQ(Player().SetThemeChange.Count(), 1u);
}

TEST_F(PlayerDataModuleTest, WonLevelKeepsTheBestStarsAndScoreAndWritesOnlyAnImprovement) {
    struct Case {
        int storedStar, storedScore;
        int star, score; // saved now
        int expectStar, expectScore;
        bool written;
    };
    // Stars and score are compared separately, so the kept record may mix two plays: stored (1,
    // 1000) and won with (2, 900) gives (2, 1000).
    const Case cases[] = {
        {2, 1000, 2, 900, 2, 1000, false}, // neither improved
        {1, 1000, 2, 900, 2, 1000, true},  // more stars, lower score
        {3, 800, 2, 900, 3, 900, true},    // higher score, fewer stars
        {1, 800, 3, 900, 3, 900, true},    // both
        {2, 900, 2, 900, 2, 900, false},   // the same again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored (" << c.storedStar << ", " << c.storedScore << ")");
        // The previous case left its own result for level 5. Once that is gone, StoreRecords
        // writes the new starting record, relaunches so the module cannot answer from memory, and
        // sets the write count back to 0.
        Db.Inner.DeleteDatabase(GameDefine::DatabasePath(), 1);
        StoreRecords({{5, c.storedStar, c.storedScore, 2, 1}});

        Player().SaveLevelData(5, c.star, c.score);

        // The trailing 2 and 1 are the failure and retry counts. They are not zero so that a win
        // which rebuilt the record instead of updating it would show.
        const LevelData expected{5, c.expectStar, c.expectScore, 2, 1};
        ASSERT_NE(Player().GetLevelData(5), nullptr);
        EXPECT_EQ(*Player().GetLevelData(5), expected);
        EXPECT_EQ(Db.Writes, c.written ? 1 : 0);
        // What the next launch finds.
        ASSERT_NE(Relaunch().GetLevelData(5), nullptr);
        EXPECT_EQ(*Player().GetLevelData(5), expected);
    }
}

TEST_F(PlayerDataModuleTest, FirstWinCreatesTheRecordAndAppendsIt) {
    StoreRecords({{0, 3, 500, 0, 0}});
    Player().SaveLevelData(1, 2, 700);
    ASSERT_EQ(Player().LevelDataList().size(), 2u);
    EXPECT_EQ(Player().LevelDataList().back(), (LevelData{1, 2, 700, 0, 0}));
    // The lookup hands out the record inside the list, not a copy of it.
    EXPECT_EQ(Player().GetLevelData(1), &Player().LevelDataList().back());
    EXPECT_EQ(Db.Writes, 1);
    EXPECT_EQ(Relaunch().LevelDataList().size(), 2u);
}

TEST_F(PlayerDataModuleTest, FailuresAndRestartsCountOnAnyLevelAndAreKept) {
    using Save = void (PlayerDataModule::*)(int);
    struct Case {
        Save save;
        LevelData once, twice;
    };
    // The first call has to create the record, with no stars and no score, and count 1 in its own
    // field while the other count stays 0.
    const Case cases[] = {
        {&PlayerDataModule::SaveFailCount, {7, 0, 0, 1, 0}, {7, 0, 0, 2, 0}},
        {&PlayerDataModule::SaveRetryCount, {7, 0, 0, 0, 1}, {7, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        Db.Inner.DeleteDatabase(GameDefine::DatabasePath(), 1);
        // Stores nothing, but its relaunch makes the module forget level 7 from the previous case.
        StoreRecords({});
        (Player().*c.save)(7); // a level never won
        ASSERT_NE(Player().GetLevelData(7), nullptr);
        EXPECT_EQ(*Player().GetLevelData(7), c.once);
        // The relaunch between the two saves makes the second one count on from the record read
        // back from the database: 1 becomes 2.
        ASSERT_NE(Relaunch().GetLevelData(7), nullptr);
        EXPECT_EQ(*Player().GetLevelData(7), c.once);
        (Player().*c.save)(7);
        EXPECT_EQ(*Relaunch().GetLevelData(7), c.twice);
    }
}

TEST_F(PlayerDataModuleTest, FailRateLooksAtTheWindowOfLevelsBeforeTheOneAsked) {
    // Keys run from 0 without gaps, so a level's key is also its index in the vector.
    auto played = [](int levels, std::initializer_list<int> failed) {
        std::vector<LevelData> records;
        for (int key = 0; key < levels; ++key)
            records.push_back({key, 3, 100, 0, 0});
        for (int key : failed)
            records[static_cast<std::size_t>(key)].FailCount = 4; // counted once however often
        return records;
    };
    StoreRecords(played(10, {2, 7}));
    EXPECT_FLOAT_EQ(Player().FailRate(10), 0.2f); // 2 of 10
    // Levels 0 to 2, of which 2 failed. The window stops at level 0 and the divisor shrinks with
    // it: 3 here and 10 above, not the full 15.
    EXPECT_FLOAT_EQ(Player().FailRate(3), 1.0f / 3.0f);

    Db.Inner.DeleteDatabase(GameDefine::DatabasePath(), 1);
    StoreRecords(played(30, {1, 5, 14, 15, 22, 29}));
    // Levels 14 and 15 sit on either side of the window's lower edge; counting 14 as well would
    // change the result.
    EXPECT_FLOAT_EQ(Player().FailRate(30), 0.2f); // 15, 22, 29 of the 15 levels 15..29

    // A tuned window is honoured; no record means never lost; nothing to measure is 0, not NaN.
    EXPECT_FLOAT_EQ(Player().FailRate(40), 1.0f / 15.0f); // 25..39: only 29, no records past it
    Prefs.SetInt("FailRateLevelCount", 8);
    // The preference is changed without a relaunch, so the window length has to be read anew on
    // each call.
    EXPECT_FLOAT_EQ(Player().FailRate(30), 0.25f); // 22 and 29 of 22..29
    EXPECT_EQ(Player().FailRate(0), 0.0f);
    Prefs.SetInt("FailRateLevelCount", 0);
    EXPECT_EQ(Player().FailRate(30), 0.0f);
}

TEST_F(PlayerDataModuleTest, GuidedLevelAddsNoStarsToTheTotal) {
    // The record with key -1 is the guided level: the total is 2 + 3 = 5, not 8. The save below
    // then adds 1 without a relaunch, so the total follows the records in memory.
    StoreRecords({{-1, 3, 900, 0, 0}, {0, 2, 100, 0, 0}, {1, 3, 100, 1, 0}});
    EXPECT_EQ(Player().TotalStarNum(), 5);
    Player().SaveLevelData(2, 1, 50);
    EXPECT_EQ(Player().TotalStarNum(), 6);
}

TEST_F(PlayerDataModuleTest, BalanceIsKeptExactlyAsDecimalText) {
    PlayerDataModule& player = Player();
    // Cent amounts made from floats stay exact, where float sums would drift.
    const Decimal cents[] = {Decimal::FromFloat(0.2f), Decimal::FromFloat(0.15f), Decimal::FromFloat(0.25f)};
    EXPECT_EQ(cents[0].ToString(), "0.2");
    EXPECT_EQ(cents[1].ToString(), "0.15");
    EXPECT_EQ(cents[2].ToString(), "0.25");
    for (const Decimal& amount : cents)
        player.SetBalance(player.Balance() + amount);
    // Equality compares the amount and the text keeps the scale: 0.2 + 0.15 + 0.25 has two decimal
    // places, so it equals 0.6 but is stored as "0.60".
    EXPECT_EQ(player.Balance(), *Decimal::Parse("0.6"));
    EXPECT_EQ(Prefs.GetString("CurrentBalance"), "0.60");

    // Whatever amount the cash rules hand over is kept digit for digit, in the scale it came with:
    // the store neither rounds it nor passes it through a float, and a relaunch reads it back.
    for (const char* amount : {"0.125", "99.95", "100.50", "-0.005", "0.0000001", "16777217.01",
                               "123456789012345678.9012345678", "79228162514264337593543950335"}) {
        // Player() is called afresh because Relaunch() below destroys the module, after which the
        // reference taken at the top no longer points at a living object.
        Player().SetBalance(*Decimal::Parse(amount));
        EXPECT_EQ(Prefs.GetString("CurrentBalance"), amount);
        EXPECT_EQ(Relaunch().Balance().ToString(), amount);
    }
}

} // namespace
