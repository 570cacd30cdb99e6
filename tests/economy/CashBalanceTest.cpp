// The cash balance over the whole game screen: the cash a merge chain earns by level and chain,
// the once-only balance marks, the cash window's offer and every way out of it, the first cash of
// a win and the floating button that offers the cash again.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"
#include "economy/RewardedSdk.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/CashRewardPanel.h"
#include "economy/CashTable.h"
#include "economy/CompletePanel.h"
#include "economy/DataManager.h"
#include "engine/ui/Text.h"
#include "platform/AdMediationSdk.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "shell/MessagePanel.h"
#include "ui/UIBase.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// A window has grown in and its buttons take a finger.
constexpr double kShown = 0.5;
// Pairs of key and amount in one string: reward 0 is 2.5, reward 1 is 1.2 and reward 2 is 0.6. The
// window tests rely on 2.5 being the first.
constexpr const char* kTable = "0|2.5|1|1.2|2|0.6";

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
Decimal D(const char* text) {
    return *Decimal::Parse(text);
}

using pv::test::RewardedSdk;

class Cash : public ::testing::Test {
protected:
    // The cash table is a singleton that outlives the game object, so it is destroyed here to keep
    // one test's amounts out of the next. The check covers tests that have already removed it.
    void TearDown() override {
        if (CashTable::CheckInstance()) CashTable::Instance().Destroy();
    }
    // The game screen on level 1, loaded, with the cash table of kTable.
    std::unique_ptr<TestGame> Start(bool guide = false, ObjectDatabase* database = nullptr) {
        // The level file and the preferences are written before the game is built, so that it
        // finds them when it starts. Preferences a test sets before calling Start are kept, apart
        // from the two written here.
        resources.WriteLevel(1, LevelJson(1, 3, FortyPlaces()));
        prefs.SetInt(GameDefine::CurrentLevel, 1);
        // The ceiling of the balance. Chain cash and the window's offer both have to leave the
        // balance below it.
        prefs.SetString(GameDefine::CashTotal, "100");
        // A test that starts several games can pass its own database, so that saved level results
        // do not carry over from one case to the next. That database must outlive the returned
        // game.
        auto game = std::make_unique<TestGame>(resources, prefs, database ? *database : db, guide, 20261225,
                                               "/plumvale-test-data", &sdk);
        MessagePanel::Register(game->templates, nullptr);
        sdk.Start();
        // The table is filled before the first frames run, so the level loads with the rewards in
        // place.
        EXPECT_TRUE(DataManager::InitCash(kTable));
        game->RunFor(TestGame::kLoaded);
        game->engine.Tick(TestGame::kFrame);
        return game;
    }
    static PlayerDataModule& Player() { return PlayerDataModule::Instance(); }
    static CashRewardPanel* Window(TestGame& game) {
        return game.Window<CashRewardPanel>(UIPath::CashRewardPanel);
    }
    // Returns the sent events whose name starts with the prefix, in sending order, as
    // "name:param", with "-" for a missing parameter. Prefix matching lets "LevelOfBalance" gather
    // the events of all its marks, while "LevelOfStopBalance" stays apart because it begins
    // differently.
    static std::vector<std::string> Named(TestGame& game, const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& e : game.Events())
            if (e.Name.rfind(prefix, 0) == 0) names.push_back(e.Name + ":" + e.Param.value_or("-"));
        return names;
    }
    // An empty reference counts as not shown. Checking the whole hierarchy means a button whose
    // own node is active but whose parent is hidden is not shown either.
    static bool Shown(const ComponentRef<Button>& button) {
        return button.Get() && button.Get()->GetNode()->ActiveInHierarchy();
    }

    // These stores belong to the fixture and outlive each game a test body creates. They also keep
    // their contents from one game to the next within a test, which is why loops over cases clear
    // the preferences and the list of shown videos themselves.
    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
    RewardedSdk sdk;
};

} // namespace

TEST(CashTableLookup, LevelCashIsTheKeysOwnAmountAndNextCashTheFirstKeyAtOrAfter) {
    // The keys are 0, 2, 4 and 6. An exact lookup of 5 finds nothing and gives zero, while the
    // search for the next key moves on from 5 to 6. Past the last key it returns 20000 with a zero
    // amount, which callers have to read as no reward left.
    ASSERT_TRUE(DataManager::InitCash("0|1.5|2|1.25|4|0.5|6|0.25"));
    EXPECT_EQ(DataManager::GetLevelCash(2), D("1.25"));
    EXPECT_EQ(DataManager::GetLevelCash(5), Decimal());
    EXPECT_EQ(DataManager::GetLevelCash(-1), Decimal());
    EXPECT_EQ(DataManager::NextCash(5), std::make_pair(6, D("0.25")));
    EXPECT_EQ(DataManager::NextCash(4), std::make_pair(4, D("0.5")));
    EXPECT_EQ(DataManager::NextCash(7), std::make_pair(20000, Decimal()));
    // This test does not use the Cash fixture, so no TearDown removes the table for it.
    CashTable::Instance().Destroy();
}

TEST_F(Cash, AChainEarnsItsCentsByLevelAndLength) {
    struct Case {
        int level;
        int combo;
        const char* balance; // before
        const char* added;   // "0": nothing
    };
    // The level bands and the chain length together pick the cents, and a longer chain does not
    // always earn more: seven merges on level 59 add 0.01 where three on level 15 add 0.02. The
    // last two rows test the ceiling of 100: 99.95 + 0.06 would be 100.01 and is refused whole,
    // not cut down, while 99.9 + 0.06 = 99.96 is paid.
    const Case cases[] = {
        {10, 3, "0", "0.03"},  {14, 6, "0", "0.06"},  {15, 3, "1", "0.02"},    {59, 7, "1", "0.01"},
        {60, 5, "1", "0.03"},  {119, 4, "1", "0.02"}, {120, 3, "1", "0"},      {130, 4, "1", "0.01"},
        {179, 6, "1", "0.03"}, {180, 6, "1", "0.02"}, {200, 4, "1", "0"},      {200, 8, "1", "0"},
        {10, 2, "1", "0"},     {10, 6, "99.95", "0"}, {10, 6, "99.9", "0.06"},
    };
    prefs.SetInt(GameDefine::ShowBalance, 1);
    auto game = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " x" + std::to_string(c.combo) + " from " + c.balance);
        Player().SetCurrentLevel(c.level);
        Player().SetBalance(D(c.balance));
        game->tray->Combo = c.combo;
        game->tray->AddBalance();
        // The difference is compared rather than the sum, so a refused amount shows up as exactly
        // zero.
        EXPECT_EQ(Player().Balance() - D(c.balance), D(c.added));
        if (!D(c.added).IsZero()) {
            EXPECT_EQ(game->game->BalanceText.Get()->GetText(), Player().Balance().ToString());
        }
    }
    // The chain length was forced by hand, so it is put back before the game is torn down.
    game->tray->Combo = 0;
}

TEST_F(Cash, TheFirstChainThatEarnsNothingSaysSoOnceAndAShortChainSaysNothing) {
    prefs.SetInt(GameDefine::ShowBalance, 1);
    auto game = Start();
    Player().SetCurrentLevel(130);
    Player().SetBalance(D("5"));
    game->tray->Combo = 2;
    game->tray->AddBalance();
    EXPECT_TRUE(Named(*game, "LevelOfStopBalance").empty()) << "two merges are no chain";
    // On level 130 a chain of three earns nothing although a chain of four still earns 0.01. The
    // second pass repeats the same chain to prove that the event is sent a single time.
    for (int i = 0; i < 2; ++i) {
        game->tray->Combo = 3;
        game->tray->AddBalance();
    }
    EXPECT_EQ(Named(*game, "LevelOfStopBalance"), std::vector<std::string>{"LevelOfStopBalance:130"});
    EXPECT_EQ(Player().Balance(), D("5"));
    game->tray->Combo = 0;
}

TEST_F(Cash, OnlyAFirstCleanPlayOfANewLevelEarnsPerMergeCash) {
    struct Case {
        const char* name;
        bool showBalance;
        int fails;
        int retries;
        bool earns;
    };
    // One failure is still forgiven, the second ends the earning, and a single restart ends it at
    // once.
    const Case cases[] = {
        {"clean first play", true, 0, 0, true},     {"one failure", true, 1, 0, true},
        {"two failures", true, 2, 0, false},        {"restarted", true, 0, 1, false},
        {"per-merge mode off", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::ShowBalance, c.showBalance ? 1 : 0);
        // Failures and retries are saved per level, so each case needs an empty database or the
        // counts of the case before would add up.
        MemoryObjectDatabase results;
        auto game = Start(false, &results);
        for (int i = 0; i < c.fails; ++i)
            Player().SaveFailCount(1);
        for (int i = 0; i < c.retries; ++i)
            Player().SaveRetryCount(1);
        EXPECT_EQ(game->game->ShouldAddBalance(), c.earns);
    }
    // The guided level and a replay of a passed level earn nothing.
    prefs.DeleteAll();
    prefs.SetInt(GameDefine::ShowBalance, 1);
    // The temporary game lives until the end of this statement, so it is gone before the next
    // Start builds another one.
    EXPECT_FALSE(Start(/*guide=*/true)->game->ShouldAddBalance());
    prefs.SetInt(GameDefine::ShowBalance, 1);
    auto game = Start();
    // Moving the player on to level 5 first is what makes the load of level 1 count as a replay.
    Player().SetCurrentLevel(5);
    game->game->Load(1);
    game->RunFor(TestGame::kLoaded);
    EXPECT_TRUE(game->game->IsOldLevel);
    EXPECT_FALSE(game->game->ShouldAddBalance());
}

TEST_F(Cash, CrossingTwoMarksInOneAdditionSendsBothInOrderAndNeverAgain) {
    auto game = Start();
    Player().SetCurrentLevel(42);
    // 59.99 + 20.03 = 80.02 passes 60 and 80 in one step, so two events are due, the lower mark
    // first.
    Player().SetBalance(D("59.99"));
    game->game->UpdateBalance(D("20.03"));
    EXPECT_EQ(Player().Balance(), D("80.02"));
    EXPECT_EQ(game->game->BalanceText.Get()->GetText(), "80.02");
    EXPECT_EQ(Named(*game, "LevelOfBalance"),
              (std::vector<std::string>{"LevelOfBalance60:42", "LevelOfBalance80:42"}));
    // The added amount floats up from the header and is gone after its second.
    Node* header = game->game->BalanceObj.Get();
    // The floating label is looked up by name under the header. The run of 1.2 s below outlasts
    // its one second, so the node must have been removed by then, not just faded.
    Node* floated = header->Find("BalanceAdded");
    ASSERT_NE(floated, nullptr);
    EXPECT_EQ(floated->GetComponent<Text>()->GetText(), "+ 20.03");
    game->RunFor(1.2);
    EXPECT_EQ(header->Find("BalanceAdded"), nullptr);

    // 80.03 is still above the marks already sent and adds no event. The next addition brings the
    // balance to exactly 100.00 and passes 90 and 99, while 60 and 80 stay sent once.
    game->game->UpdateBalance(D("0.01"));
    game->game->UpdateBalance(D("19.97"));
    EXPECT_EQ(Named(*game, "LevelOfBalance"),
              (std::vector<std::string>{"LevelOfBalance60:42", "LevelOfBalance80:42", "LevelOfBalance90:42",
                                        "LevelOfBalance99:42"}));
}

TEST_F(Cash, TheOfferFollowsALongChainOnlyWhileTheNextRewardStaysUnderTheCeiling) {
    struct Case {
        const char* name;
        bool newBalance;
        const char* balance;
        int combo;
        int balanceLevel; // the next reward: 2.5, 1.2, 0.6, then none
        bool opens;
    };
    // The offer needs at least four merges, a balance above zero and a sum strictly below 100.
    // From 97.5 the next reward of 2.5 gives exactly 100 and nothing opens; from 97.49 it gives
    // 99.99 and the window opens. With all three rewards taken the next amount is zero, so even
    // 99.99 passes.
    const Case cases[] = {
        {"four merges", true, "1", 4, 0, true},
        {"three merges", true, "1", 3, 0, false},
        {"mode off", false, "1", 5, 0, false},
        {"zero balance: the first cash comes from a win", true, "0", 5, 0, false},
        {"reaches the ceiling", true, "97.5", 5, 0, false},
        {"just under the ceiling", true, "97.49", 5, 0, true},
        {"table spent", true, "99.99", 5, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::ShowNewBalance, c.newBalance ? 1 : 0);
        prefs.SetInt(GameDefine::BalanceLevel, c.balanceLevel);
        auto game = Start();
        Player().SetBalance(D(c.balance));
        game->tray->Combo = c.combo;
        game->tray->ShowBalanceDialog();
        // The forced chain is cleared before the frames run, so that only the call above can have
        // opened the window.
        game->tray->Combo = 0;
        game->RunFor(kShown);
        CashRewardPanel* window = Window(*game);
        ASSERT_EQ(window != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(window->BalanceText.Get()->GetText(), "$" + D(c.balance).ToString());
            // A window opened by a chain starts as an offer: the video button is there, and
            // collecting appears only once the reward is earned.
            EXPECT_TRUE(Shown(window->WatchAdBtn));
            EXPECT_FALSE(Shown(window->CollectBtn));
        }
    }
}

TEST_F(Cash, EveryWayOutOfTheWindowGrantsADrawnRewardOnceAndNothingElse) {
    enum class Way { Close, Collect, Back };
    struct Case {
        const char* name;
        bool rewardPage; // opened with the reward at once
        bool watch;      // the offer's video is watched first
        bool videoReady;
        Way way;
        const char* added; // to the balance of 1
        int drawn;         // table rewards taken
        bool floatingButton;
    };
    // The rule behind the rows is that a reward counts as drawn once its page is reached. From
    // then on every exit pays it, closing and the back key included, and uses up one table entry.
    // An offer left without a watched video pays nothing and brings up the floating button
    // instead.
    const Case cases[] = {
        {"offer closed unwatched", false, false, true, Way::Close, "0", 0, true},
        {"offer left by the back key", false, false, true, Way::Back, "0", 0, true},
        {"offer without a video", false, true, false, Way::Close, "0", 0, true},
        {"offer watched and collected", false, true, true, Way::Collect, "2.5", 1, false},
        {"offer watched and closed", false, true, true, Way::Close, "2.5", 1, false},
        {"reward collected", true, false, false, Way::Collect, "2.5", 1, false},
        {"reward closed", true, false, false, Way::Close, "2.5", 1, false},
        {"reward left by the back key", true, false, false, Way::Back, "2.5", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::ShowNewBalance, 1);
        auto game = Start();
        Player().SetBalance(D("1"));
        sdk.ready = c.videoReady;
        // The list of shown videos outlives the game, so entries of the previous case are dropped
        // before this one compares it.
        sdk.shown.clear();
        // The argument decides the first page: true goes straight to the reward, false shows the
        // offer.
        UIManager::Instance().ShowUI(UIPath::CashRewardPanel, {c.rewardPage});
        game->RunFor(kShown);
        CashRewardPanel* window = Window(*game);
        ASSERT_NE(window, nullptr);
        if (c.watch) {
            // When no video is ready this press must change nothing, and the case then goes on as
            // an unwatched offer.
            game->Press(window->WatchAdBtn);
            game->RunFor(kShown);
            if (c.videoReady) {
                EXPECT_EQ(sdk.shown, std::vector<std::string>{"Balance_Panel"});
                sdk.Finish(true);
                game->RunFor(kShown);
            }
        }
        if (c.rewardPage || (c.watch && c.videoReady)) {
            EXPECT_EQ(window->BalanceText.Get()->GetText(), "<color=#1FC721>+ $2.5</color>");
            EXPECT_TRUE(Shown(window->CollectBtn));
            EXPECT_FALSE(Shown(window->WatchAdBtn));
        }
        switch (c.way) {
        case Way::Close:
            game->Press(window->CloseBtn);
            break;
        case Way::Collect:
            game->Press(window->CollectBtn);
            break;
        case Way::Back:
            // The back key is played by closing the window through the manager, which passes by
            // both of its buttons. The reward must still be granted on this path.
            UIManager::Instance().CloseUI(window);
            break;
        }
        game->RunFor(1.0);
        EXPECT_EQ(Window(*game), nullptr);
        EXPECT_EQ(Player().Balance(), D("1") + D(c.added));
        // The stored level counts the rewards taken from the table, so 1 means that the next offer
        // would be 1.2.
        EXPECT_EQ(Player().BalanceLevel(), c.drawn);
        EXPECT_EQ(Shown(game->game->BalanceNewBtn), c.floatingButton);
        // Nothing more comes later, whatever the window left behind.
        game->RunFor(1.0);
        EXPECT_EQ(Player().Balance(), D("1") + D(c.added));
    }
}

TEST_F(Cash, TheFloatingButtonPulsesThreeTimesThenHides) {
    prefs.SetInt(GameDefine::ShowNewBalance, 1);
    auto game = Start();
    game->game->ShowBalanceThumbnail();
    Node* button = game->game->BalanceNewBtn.Get()->GetNode();
    float largest = 0;
    int pulses = 0;
    bool growing = false;
    for (double t = 0; t < 13.3; t += TestGame::kFrame) {
        game->engine.Tick(TestGame::kFrame);
        ASSERT_TRUE(button->ActiveInHierarchy()) << "hidden early, at " << t;
        const float scale = button->localScale.x;
        largest = std::max(largest, scale);
        // A pulse is counted when the scale rises past 1.4, not on every frame above it. The flag
        // holds until the scale falls back, so a peak lasting many frames counts once.
        if (scale > 1.4f && !growing) ++pulses;
        growing = scale > 1.4f;
    }
    EXPECT_EQ(pulses, 3);
    EXPECT_NEAR(largest, 1.5f, 0.05f);
    // The loop ends at about 13.3 s with the button still up, so it has to hide within the
    // following half second.
    game->RunFor(0.5);
    EXPECT_FALSE(button->ActiveInHierarchy());
}

TEST_F(Cash, TheFloatingButtonOpensTheRewardAfterAVideoOrSaysThereIsNone) {
    prefs.SetInt(GameDefine::ShowNewBalance, 1);
    auto game = Start();
    Player().SetBalance(D("1"));
    game->game->ShowBalanceThumbnail();
    game->RunFor(0.1);
    sdk.ready = false;
    game->Press(game->game->BalanceNewBtn);
    game->RunFor(0.1);
    EXPECT_TRUE(Shown(game->game->BalanceNewBtn)) << "no video: the button stays";
    EXPECT_TRUE(sdk.shown.empty());

    sdk.ready = true;
    game->Press(game->game->BalanceNewBtn);
    // The button goes away at the press, before the video has finished, so it cannot be pressed
    // twice for one reward.
    EXPECT_FALSE(Shown(game->game->BalanceNewBtn));
    EXPECT_EQ(sdk.shown, std::vector<std::string>{"Balance_Panel"});
    sdk.Finish(true);
    game->RunFor(kShown);
    CashRewardPanel* window = Window(*game);
    ASSERT_NE(window, nullptr);
    // The video was already watched from the button, so the window opens on the reward page with
    // the first table amount and does not ask for another video.
    EXPECT_EQ(window->BalanceAdded, D("2.5"));
    EXPECT_TRUE(Shown(window->CollectBtn));
}

TEST_F(Cash, UnderTheCompletionScreenTheFloatingButtonWaitsForTheNextLevelAndPulsesThere) {
    // The offer of the level's last chain closed over the completion screen, or the button still
    // pulsing from an earlier offer when the level ends.
    for (const bool closedOverTheScreen : {true, false}) {
        SCOPED_TRACE(closedOverTheScreen ? "closed over the screen" : "pulsing when the level ends");
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::ShowNewBalance, 1);
        // A balance above zero keeps the win from opening the first-cash window, which would
        // otherwise come up over the completion screen.
        prefs.SetString(GameDefine::CurrentBalance, "1");
        auto game = Start();
        if (!closedOverTheScreen) game->game->ShowBalanceThumbnail();
        game->game->GameOver(true);
        game->RunFor(kShown);
        const CompletePanel& panel = *game->game->CompletePanel.Get();
        ASSERT_TRUE(panel.GetNode()->ActiveInHierarchy());
        if (closedOverTheScreen) game->game->ShowBalanceThumbnail();
        EXPECT_FALSE(Shown(game->game->BalanceNewBtn)) << "nothing pulses where no finger can reach";

        // Gives the result sequence time to finish, since the button for the next level only
        // appears near its end.
        game->RunFor(4.0);
        game->Press(panel.NextLevel);
        ASSERT_EQ(game->game->LevelID, 2);
        ASSERT_TRUE(Shown(game->game->BalanceNewBtn)) << "the next level offers the cash again";
        // Thirteen seconds are close to the full run of three pulses. The button still showing
        // means that the count started anew on this level and did not continue from an earlier
        // offer.
        game->RunFor(13.0);
        EXPECT_TRUE(Shown(game->game->BalanceNewBtn)) << "with all three of its pulses";
        sdk.ready = true;
        game->Press(game->game->BalanceNewBtn);
        EXPECT_EQ(sdk.shown, std::vector<std::string>{"Balance_Panel"});
        sdk.shown.clear();
    }
}

TEST_F(Cash, TheFirstWinAtAZeroBalanceOpensTheFirstTableReward) {
    struct Case {
        const char* name;
        bool newBalance;
        const char* balance;
        bool opens;
    };
    const Case cases[] = {
        {"zero balance", true, "0", true},
        {"cash already", true, "0.5", false},
        {"reward-window mode off", false, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::ShowNewBalance, c.newBalance ? 1 : 0);
        prefs.SetString(GameDefine::CurrentBalance, c.balance);
        // The stored balance is written before the start, so the game loads it like a returning
        // player's.
        auto game = Start();
        game->game->GameOver(true);
        game->RunFor(kShown);
        CashRewardPanel* window = Window(*game);
        ASSERT_EQ(window != nullptr, c.opens);
        if (!c.opens) continue;
        // The first cash needs no video: the window opens with the reward already drawn, and
        // collecting it moves the table on to entry 1.
        EXPECT_EQ(window->BalanceAdded, D("2.5"));
        game->Press(window->CollectBtn);
        game->RunFor(kShown);
        EXPECT_EQ(Player().Balance(), D("2.5"));
        EXPECT_EQ(Player().BalanceLevel(), 1);
    }
}

TEST_F(Cash, TheHeaderShowsInEitherModeAndItsPanelOpensAndCloses) {
    auto game = Start();
    // Neither cash mode is set in the preferences, so the header stays hidden.
    EXPECT_FALSE(game->game->BalanceObj.Get()->ActiveInHierarchy());
    Player().SetShowNewBalance(true);
    Player().SetBalance(D("3.25"));
    // The header is brought up to date by this event, for its visibility as well as its text.
    EventManager::Instance().TriggerEvent(EventName::UI_BALANCE_REFRESH);
    EXPECT_TRUE(game->game->BalanceObj.Get()->ActiveInHierarchy());
    EXPECT_EQ(game->game->BalanceText.Get()->GetText(), "3.25");
    // Either of its buttons closes the panel; while it is up, its dimmer keeps the screen below
    // from the finger.
    for (const ComponentRef<Button>* closer : {&game->game->KeepPlayBtn, &game->game->BalancePanelCloseBtn}) {
        game->Press(game->game->BalanceBtn);
        EXPECT_TRUE(game->game->BalancePanel.Get()->ActiveInHierarchy());
        EXPECT_EQ(game->game->BalancePanelText.Get()->GetText(), "$3.25");
        // The menu button lies below the open panel. Half a second is enough for a settings window
        // to appear if the press had got through.
        game->Press(game->game->MenuBtn);
        game->RunFor(0.5);
        EXPECT_EQ(game->Window<UIBase>(UIPath::SettingPanel), nullptr);
        ASSERT_TRUE(closer->Get());
        game->Press(*closer);
        EXPECT_FALSE(game->game->BalancePanel.Get()->ActiveInHierarchy());
    }
}
