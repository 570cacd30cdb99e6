// The completion screen over the whole game screen: a level is won or lost through the level
// controller, game time runs through the engine's frames, and the panel's buttons are pressed with
// the scripted finger.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/CompletePanel.h"
#include "economy/GiftRewardPanel.h"
#include "economy/RewardData.h"
#include "economy/RewardGrant.h"
#include "engine/ui/Image.h"
#include "shell/MessagePanel.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// Star thresholds of every level here: 3100 points earn three stars, 2100 two.
constexpr int kThreeStars = 3100;
constexpr int kTwoStars = 2100;
// The result sequence of any win is over by then, the star gift's included.
constexpr double kSequenceOver = 4.0;

class CompleteScreen : public ::testing::Test {
protected:
    // The player is on `level`; the screen has started and loaded it. Toasts are made so that a
    // test can see them.
    std::unique_ptr<TestGame> Play(int level, bool guide = false) {
        // The level file has to exist before the game is built and loads it. A test that visits a
        // second level through Load writes that file itself.
        resources.WriteLevel(level, LevelJson(level, 3, FortyPlaces()));
        prefs.SetInt(GameDefine::CurrentLevel, level);
        auto game = std::make_unique<TestGame>(resources, prefs, db, guide);
        MessagePanel::Register(game->templates, nullptr);
        game->RunFor(TestGame::kLoaded);
        return game;
    }

    static CompletePanel& Panel(const TestGame& game) { return *game.game->CompletePanel.Get(); }
    // The score is set before the level ends, because the stars of the result are worked out from
    // it. A win with the default score of 0 is therefore not a way to test stars.
    static void End(TestGame& game, bool win, int score = 0) {
        game.game->UpdateScore(score, 0);
        game.game->GameOver(win);
    }
    static bool Showing(const NodeRef& node) { return node.Get() && node->ActiveInHierarchy(); }
    template <class T> static bool Showing(const ComponentRef<T>& part) {
        return part.Get() && part->GetNode()->ActiveInHierarchy();
    }
    // The entries of the first event of that name.
    static AnalyticsParams ParamsOf(const TestGame& game, const std::string& name) {
        for (const auto& e : game.Events())
            if (e.Name == name) return e.Params;
        // A missing event marks the test as failed but lets it go on with an empty list. The fatal
        // assertions cannot be used here because they need a function returning void.
        ADD_FAILURE() << name << " was not sent";
        return {};
    }
    static int StarsShown(const CompletePanel& panel) {
        int shown = 0;
        for (const auto& star : panel.StarList)
            shown += Showing(star) ? 1 : 0;
        return shown;
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
};

} // namespace

TEST_F(CompleteScreen, ALossCountsOneFailureAndOffersRetryAndReviveOnly) {
    auto game = Play(3);
    End(*game, false);
    game->RunFor(1.5);
    const CompletePanel& panel = Panel(*game);
    ASSERT_TRUE(panel.GetNode()->ActiveSelf());
    ASSERT_NE(PlayerDataModule::Instance().GetLevelData(3), nullptr);
    EXPECT_EQ(PlayerDataModule::Instance().GetLevelData(3)->FailCount, 1);
    EXPECT_TRUE(Showing(panel.FailRetry));
    EXPECT_TRUE(Showing(panel.Retrieve));
    EXPECT_FALSE(Showing(panel.SuccessObj));
    EXPECT_EQ(StarsShown(panel), 0);
    EXPECT_FALSE(Showing(panel.SliderObj));
    EXPECT_FALSE(Showing(panel.AddCoinObj));
    // The player starts with 200 coins, so an unchanged 200 shows that the loss paid nothing.
    EXPECT_EQ(PlayerDataModule::Instance().Money(), 200) << "a loss earns nothing";
    EXPECT_EQ(ParamsOf(*game, "ShowFailPanel"), (AnalyticsParams{{"level", "3"}}));

    // The retry hides the panel, loads the same level again and saves the restart, which is
    // separate from the failure counted above.
    game->Press(panel.FailRetry);
    EXPECT_FALSE(panel.GetNode()->ActiveSelf());
    EXPECT_EQ(game->game->LevelID, 3);
    EXPECT_EQ(game->game->CurState(), GameState::Start);
    EXPECT_EQ(PlayerDataModule::Instance().GetLevelData(3)->RetryCount, 1);
    EXPECT_EQ(game->Events().back(), (AnalyticsManager::SentEvent{"FailRetryButtonClick", "3"}));
}

TEST_F(CompleteScreen, AReplayThatKeepsTheBestGivesNothingAndOffersTheNextLevelRightAfterTheStars) {
    prefs.SetInt(GameDefine::ShowBalance, 1);
    resources.WriteLevel(2, LevelJson(2, 3, FortyPlaces()));
    auto game = Play(5);
    PlayerDataModule& player = PlayerDataModule::Instance();
    // The stored best is three stars and 3500 points. The replay below reaches three stars with
    // 3100 points and so improves neither.
    player.SaveLevelData(2, 3, 3500);
    player.SetCurStarNum(7);
    game->game->Load(2);
    game->RunFor(TestGame::kLoaded);
    ASSERT_TRUE(game->game->IsOldLevel);
    const int money = player.Money();
    const Decimal balance = player.Balance();

    End(*game, true, kThreeStars);
    const CompletePanel& panel = Panel(*game);
    // 0.2 s to the panel, 0.15 s before the first star, three drops and a pause of 0.15 s each.
    double seconds = 0;
    // The sum is 0.2 + 0.15 + 3 × 0.15 + 0.15 = 0.95 s. The limit on the loop only keeps the test
    // from hanging if the button never appears.
    while (!Showing(panel.NextLevel) && seconds < kSequenceOver) {
        game->RunFor(TestGame::kFrame);
        seconds += TestGame::kFrame;
    }
    EXPECT_NEAR(seconds, 0.95, 0.05);
    EXPECT_EQ(StarsShown(panel), 3);
    // The rest of the sequence is played out before checking, so that a late reward would be
    // noticed too.
    game->RunFor(kSequenceOver);
    EXPECT_EQ(panel.AddStarNum, 0);
    EXPECT_EQ(player.Money(), money);
    EXPECT_EQ(player.Balance(), balance);
    EXPECT_EQ(player.CurStarNum(), 7);
    EXPECT_FALSE(Showing(panel.SliderObj));
    EXPECT_FALSE(Showing(panel.GiftObj));
    EXPECT_FALSE(Showing(panel.BalanceObj));
    EXPECT_EQ(panel.AddCoinObj->localScale.x, 0) << "the coin group never grows";
    EXPECT_TRUE(Showing(panel.SuccessRetry));
}

// One row of the star gift: the stars stored before a win that adds three, whether the gift opens,
// the text on the slider and the stars left afterwards.
struct GiftCase {
    int stored;
    bool opens;
    const char* label;
    int kept;
};

class StarGift : public CompleteScreen, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(StarGift, ThreeNewStarsFillTheSliderAndFifteenOpenTheGift) {
    const GiftCase c = GetParam();
    auto game = Play(6);
    PlayerDataModule& player = PlayerDataModule::Instance();
    player.SetCurStarNum(c.stored);
    const int money = player.Money();
    End(*game, true, kThreeStars);
    game->RunFor(kSequenceOver);

    const CompletePanel& panel = Panel(*game);
    EXPECT_EQ(panel.AddStarNum, 3);
    EXPECT_EQ(panel.GiftProgress->GetText(), c.label);
    EXPECT_EQ(player.CurStarNum(), c.kept);
    // Only the win's own coins may be in the purse yet. The gift's 30 coins would push the
    // difference past 14 if they were paid before being collected.
    const int coins = player.Money() - money;
    EXPECT_GE(coins, 10);
    EXPECT_LE(coins, 14);
    EXPECT_TRUE(Showing(panel.NextLevel));
    EXPECT_TRUE(Showing(panel.SuccessRetry));
    auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
    if (!c.opens) {
        EXPECT_EQ(gift, nullptr);
        EXPECT_TRUE(RewardGrant::Pending().empty());
        EXPECT_TRUE(Showing(panel.GiftObj));
        // The value is fixed because a single row leaves the gift closed: 11 + 3 = 14 of 15.
        EXPECT_FLOAT_EQ(panel.FillImage->FillAmount(), 14.0f / 15.0f);
        return;
    }
    EXPECT_FALSE(Showing(panel.GiftObj)) << "the box is opened and gone";
    EXPECT_FLOAT_EQ(panel.FillImage->FillAmount(), 1.0f);
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(gift->RewardList);
    const std::vector<RewardData>& rewards = *gift->RewardList;
    ASSERT_EQ(rewards.size(), 2u);
    // The gift always pairs one reward that is not coins with 30 coins, in this order.
    EXPECT_NE(rewards[0].Type, RewardIcon::Coin);
    EXPECT_EQ(rewards[0].Count, 1);
    EXPECT_EQ(rewards[1].Type, RewardIcon::Coin);
    EXPECT_EQ(rewards[1].Count, 30);
    EXPECT_EQ(RewardGrant::PendingRewards().size(), 2u) << "owed until collected";
}

// 13 + 3 = 16 passes the goal, yet the label stops at 15/15 and the surplus star is not kept. 12 +
// 3 = 15 meets it exactly, and 11 + 3 = 14 is carried over to the next win.
INSTANTIATE_TEST_SUITE_P(CompleteScreen, StarGift,
                         ::testing::Values(GiftCase{13, true, "15/15", 0}, GiftCase{12, true, "15/15", 0},
                                           GiftCase{11, false, "14/15", 14}));

TEST_F(CompleteScreen, TheCashBonusDependsOnTheLevelAfterTheWin) {
    struct Case {
        int won;             // index of the level just won
        const char* balance; // the balance before the win
        double low, high;    // 0 and 0: no bonus
    };
    // The ranges go by the level index after the win, and one without a bonus can lie between two
    // that pay, as 10 does before 11. The balance matters as well: at 98.99 a bonus is still paid,
    // at 99 it is not.
    const Case cases[] = {
        {3, "0", 0.2, 0.3},   {10, "0", 0, 0},          {11, "0", 0.15, 0.25}, {44, "0", 0.15, 0.25},
        {119, "0", 0.1, 0.2}, {154, "98.99", 0.1, 0.2}, {154, "99", 0, 0},     {155, "0", 0, 0},
    };
    auto game = Play(0);
    PlayerDataModule& player = PlayerDataModule::Instance();
    for (const Case& c : cases) {
        // By the time the bonus is drawn the win has already moved the player on, hence the added
        // one.
        player.SetCurrentLevel(c.won + 1);
        player.SetBalance(*Decimal::Parse(c.balance));
        // Both start outside any possible bonus, so the first draw replaces them.
        Decimal lowest = Decimal::FromInt(1000);
        Decimal highest = Decimal::FromInt(-1);
        for (int draw = 0; draw < 400; ++draw) {
            const Decimal bonus = CompletePanel::RewardBalance();
            if (c.high == 0) {
                ASSERT_TRUE(bonus.IsZero()) << c.won << ": " << bonus;
                continue;
            }
            ASSERT_EQ(bonus.Scale(), 2) << c.won << ": " << bonus << " is rounded to the cent";
            lowest = std::min(lowest, bonus);
            highest = std::max(highest, bonus);
        }
        if (c.high == 0) continue;
        // The draws fill the whole range and stay inside it.
        EXPECT_GE(lowest.ToDouble(), c.low - 1e-9) << c.won;
        EXPECT_LE(lowest.ToDouble(), c.low + 0.011) << c.won;
        EXPECT_LE(highest.ToDouble(), c.high + 1e-9) << c.won;
        EXPECT_GE(highest.ToDouble(), c.high - 0.011) << c.won;
    }
}

TEST_F(CompleteScreen, ANewLevelAddsItsBonusToTheBalanceOnlyInThePerMergeCashMode) {
    for (const bool perMerge : {true, false}) {
        prefs.SetInt(GameDefine::ShowBalance, perMerge ? 1 : 0);
        prefs.SetString(GameDefine::CurrentBalance, "1.5");
        auto game = Play(11);
        End(*game, true, kTwoStars);
        game->RunFor(kSequenceOver);
        const CompletePanel& panel = Panel(*game);
        const Decimal balance = PlayerDataModule::Instance().Balance();
        EXPECT_EQ(Showing(panel.BalanceObj), perMerge);
        if (!perMerge) {
            EXPECT_EQ(balance, *Decimal::Parse("1.5"));
            continue;
        }
        // The bonus is random, so it is recovered from the balance and then compared with the
        // texts. Level 11 belongs to the range from 0.15 to 0.25.
        const Decimal bonus = balance - *Decimal::Parse("1.5");
        EXPECT_GE(bonus.ToDouble(), 0.15 - 1e-9);
        EXPECT_LE(bonus.ToDouble(), 0.25 + 1e-9);
        EXPECT_EQ(panel.BalanceText->GetText(), "+" + bonus.ToString());
        EXPECT_EQ(game->game->BalanceText->GetText(), balance.ToString()) << "the header follows";
    }
}

TEST_F(CompleteScreen, TheGuidedLevelGrantsCoinsButNoCashAndNeverOffersAReplay) {
    prefs.SetInt(GameDefine::ShowBalance, 1);
    auto game = Play(0, /*guide=*/true);
    PlayerDataModule& player = PlayerDataModule::Instance();
    const int money = player.Money();
    End(*game, true, kThreeStars);
    const CompletePanel& panel = Panel(*game);
    // The replay button is checked on every frame, since one that appeared and vanished again
    // would be missed by a look at the end.
    bool replayShown = false;
    for (double t = 0; t < kSequenceOver; t += TestGame::kFrame) {
        game->RunFor(TestGame::kFrame);
        replayShown = replayShown || Showing(panel.SuccessRetry);
    }
    EXPECT_FALSE(replayShown);
    EXPECT_TRUE(Showing(panel.NextLevel));
    // The cash mode is switched on above, so a zero balance comes from the guided level and not
    // from the mode.
    EXPECT_TRUE(player.Balance().IsZero());
    EXPECT_FALSE(Showing(panel.BalanceObj));
    EXPECT_GE(player.Money() - money, 10);
    EXPECT_LE(player.Money() - money, 14);
    EXPECT_FALSE(GameManager::Instance()->IsGuide) << "the guided level is over";
}

TEST_F(CompleteScreen, ReviveWithoutAReadyAdvertisementSaysSoAndKeepsThePanel) {
    auto game = Play(3);
    End(*game, false);
    game->RunFor(1.0);
    const CompletePanel& panel = Panel(*game);
    game->Press(panel.Retrieve);

    // The toast is not reachable through the panel, so the whole active scene is searched, and
    // exactly one must be found.
    std::vector<MessagePanel*> toasts;
    game->engine.Scenes().ActiveScene().Root().GetComponentsInChildren(toasts);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->MessageText->GetText(), "No video available right now. Please try again later.");
    EXPECT_TRUE(panel.GetNode()->ActiveSelf());
    EXPECT_EQ(game->game->CurState(), GameState::GameOver);
    // The press is reported even though no video could be shown.
    EXPECT_EQ(game->Events().back(), (AnalyticsManager::SentEvent{"FailReviveButtonClick", "3"}));
}

TEST_F(CompleteScreen, NextLevelLoadsTheLevelTheWinLeadsTo) {
    auto game = Play(4);
    End(*game, true, kTwoStars);
    game->RunFor(kSequenceOver);
    const CompletePanel& panel = Panel(*game);
    // The panel holds the level to go to, not the one just won. The event for showing it therefore
    // carries 4, while the event of the button below carries 5.
    ASSERT_EQ(panel.Level, 5);
    EXPECT_EQ(ParamsOf(*game, "ShowSuccessPanel"), (AnalyticsParams{{"level", "4"}, {"star", "2"}}));

    game->Press(panel.NextLevel);
    EXPECT_FALSE(panel.GetNode()->ActiveSelf());
    EXPECT_EQ(game->game->LevelID, 5);
    EXPECT_EQ(game->game->CurState(), GameState::Start);
    EXPECT_EQ(game->Events().back(), (AnalyticsManager::SentEvent{"SuccessNextButtonClick", "5"}));
}
