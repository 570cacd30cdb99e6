// The reward and shop windows over the whole game screen, pressed with the scripted finger: the
// daily gift and its day test, the gift list, the shop and the advertisement offer, and the star
// gift that is owed until it is collected.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"
#include "economy/RewardedSdk.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "core/LevelWinRecord.h"
#include "economy/AdRewardPanel.h"
#include "economy/CompletePanel.h"
#include "economy/DailyRewardPanel.h"
#include "economy/GiftRewardPanel.h"
#include "economy/RewardGrant.h"
#include "economy/ShopPanel.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "platform/AdMediationSdk.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/TimeUtil.h"
#include "shell/MessagePanel.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// In seconds, the unit in which both AddSeconds and the reward timestamps are counted here.
constexpr std::int64_t kDay = 86400;
// A window has grown in and its buttons take a finger.
constexpr double kShown = 0.5;

// Preferences, database and advertisement SDK belong to the fixture, while each game is local to a
// test. The games therefore end before the things they use, and a second game started in the same
// test finds what the first one saved.
class Rewards : public ::testing::Test {
protected:
    // The game screen on level 1, started and loaded.
    std::unique_ptr<TestGame> Start() {
        // The level file and the current level are in place before the game is built, because it
        // loads from them. For the same reason a test sets its own preferences before calling
        // Start.
        resources.WriteLevel(1, LevelJson(1, 3, FortyPlaces()));
        prefs.SetInt(GameDefine::CurrentLevel, 1);
        // Every call builds a new game over the same preferences and database, which is how the
        // tests imitate a relaunch. Tests that start twice let the first game go out of scope
        // before the second is built.
        auto game =
            std::make_unique<TestGame>(resources, prefs, db, false, 20261225, "/plumvale-test-data", &sdk);
        // Makes the toast available to the window system, so that the tests can read the messages
        // the shop puts up.
        MessagePanel::Register(game->templates, nullptr);
        sdk.Start();
        // When this returns the screen has loaded, and a window that opens by itself, such as the
        // daily gift or an owed gift, can already be looked up.
        game->RunFor(TestGame::kLoaded);
        return game;
    }
    // The first launch was `days` ago (0: today).
    void FirstLaunch(int days) {
        // FirstLaunch(1) goes back 86400 seconds. The moment is stored in the binary form of
        // DateTime, unlike the last daily offer, which the tests store as a plain GetCurrTime
        // value.
        const DateTime at = TimeUtil::UtcNow().AddSeconds(-days * kDay);
        prefs.SetString(GameDefine::AppFirstOpen, std::to_string(at.ToBinary()));
    }
    static void Press(TestGame& game, const ComponentRef<Button>& button) {
        // A failed assertion here leaves only this helper, not the test that called it; the press
        // is skipped and the test goes on.
        ASSERT_TRUE(button.Get());
        game.Press(button);
        // Lets a window opened or closed by the press finish, so the caller can look at the result
        // at once.
        game.RunFor(kShown);
    }
    // Looks under the persistent root as well as the active scene, so a toast is found whichever
    // of the two holds it.
    static std::vector<std::string> Toasts(TestGame& game) {
        std::vector<MessagePanel*> found;
        game.engine.Scenes().PersistentRoot().GetComponentsInChildren(found);
        game.engine.Scenes().ActiveScene().Root().GetComponentsInChildren(found);
        std::vector<std::string> texts;
        // A toast on its way out may still be in the tree; it is skipped so that only messages
        // still standing are compared.
        for (MessagePanel* toast : found)
            if (!toast->GetNode()->IsDestroying()) texts.push_back(toast->MessageText->GetText());
        return texts;
    }
    // A key without a text comes back as the key itself, so the comparison still has something
    // readable to show.
    static std::string Localized(const char* key) {
        return LocalizationManager::Instance().GetValue(key).value_or(key);
    }
    static PlayerDataModule& Player() { return PlayerDataModule::Instance(); }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
    RewardedSdk sdk;
};

} // namespace

// Tests the first and last roll of every band, so a boundary moved by one is caught. The bands are
// 25, 5, 5, 5, 10, 20, 10, 10 and 10 rolls wide, which adds up to 100: seventy rolls give coins
// and thirty give a prop.
TEST(DailyPrize, EachRollOfTheHundredDrawsItsPrize) {
    struct Case {
        int roll;
        DailyReward type;
        int count;
        bool coin;
    };
    const Case cases[] = {
        {0, DailyReward::Coin25, 25, true},       {24, DailyReward::Coin25, 25, true},
        {25, DailyReward::Coin30, 30, true},      {29, DailyReward::Coin30, 30, true},
        {30, DailyReward::Coin35, 35, true},      {34, DailyReward::Coin35, 35, true},
        {35, DailyReward::Coin40, 40, true},      {39, DailyReward::Coin40, 40, true},
        {40, DailyReward::Coin50, 50, true},      {49, DailyReward::Coin50, 50, true},
        {50, DailyReward::Coin70, 70, true},      {69, DailyReward::Coin70, 70, true},
        {70, DailyReward::BackProp, 1, false},    {79, DailyReward::BackProp, 1, false},
        {80, DailyReward::TipProp, 1, false},     {89, DailyReward::TipProp, 1, false},
        {90, DailyReward::ShuffleProp, 1, false}, {99, DailyReward::ShuffleProp, 1, false},
    };
    for (const Case& c : cases) {
        const DailyRewardData prize = DailyRewardData::ForRoll(c.roll);
        EXPECT_EQ(prize.Type, c.type) << c.roll;
        EXPECT_EQ(prize.Count, c.count) << c.roll;
        EXPECT_EQ(prize.IsCoin, c.coin) << c.roll;
    }
    // The daily prize has its own type for each coin amount, but as a reward they are all coins:
    // roll 50 is Coin70 and becomes Coin with its count kept separately. Props map one to one.
    EXPECT_EQ(DailyRewardData::ForRoll(90).AsReward().Type, RewardIcon::Shuffle);
    EXPECT_EQ(DailyRewardData::ForRoll(50).AsReward().Type, RewardIcon::Coin);
}

// The gift needs three things at once: the switch on, a first launch on an earlier day, and no
// offer yet today. Each case that stays shut breaks just one of them, so a failure points to the
// condition at fault.
TEST_F(Rewards, TheDailyGiftOpensOnlyWhenSwitchedOnAfterTheFirstDayAndNotYetToday) {
    struct Case {
        const char* name;
        int switchedOn;
        std::optional<int> firstLaunchDaysAgo; // none: no first-launch record
        std::optional<int> lastOfferDaysAgo;   // none: never offered
        bool opens;
    };
    const Case cases[] = {
        {"second day", 1, 1, 1, true},
        {"never offered before", 1, 3, std::nullopt, true},
        {"switched off", 0, 1, 1, false},
        {"first day of play", 1, 0, std::nullopt, false},
        {"no first-launch record", 1, std::nullopt, 1, false},
        {"offered today already", 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the offer time and first-launch record of the previous case, which would
        // otherwise decide this one.
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::DailyRewardState, c.switchedOn);
        if (c.firstLaunchDaysAgo) FirstLaunch(*c.firstLaunchDaysAgo);
        // Taken before the game starts, so a stamp made during the start cannot be smaller. In the
        // second-day case the old stamp lies 86400 seconds before this, so passing the check below
        // means that a new one was written.
        const std::int64_t before = TimeUtil::GetCurrTime();
        if (c.lastOfferDaysAgo)
            prefs.SetString(GameDefine::LastDailyRewardTime,
                            std::to_string(before - *c.lastOfferDaysAgo * kDay));
        auto game = Start();
        EXPECT_EQ(game->Window<DailyRewardPanel>(UIPath::DailyRewardPanel) != nullptr, c.opens);
        if (c.opens) {
            EXPECT_GE(game->game->LastDailyRewardTime(), before) << "the offer is stamped when it opens";
        }
    }
}

TEST_F(Rewards, OnASecondDayTheDailyGiftGrantsExactlyItsPrizeOnceAndStaysShutThatDay) {
    prefs.SetInt(GameDefine::DailyRewardState, 1);
    FirstLaunch(1);
    prefs.SetString(GameDefine::LastDailyRewardTime, std::to_string(TimeUtil::GetCurrTime() - kDay));
    // Read before the first start; the grant is measured as a difference, so the test does not
    // depend on how much a new player owns.
    const int money = Player().Money();
    {
        // The block ends the first game before the second one starts, leaving only the saved
        // preferences to tell the new game that today's gift was offered.
        auto game = Start();
        auto* daily = game->Window<DailyRewardPanel>(UIPath::DailyRewardPanel);
        ASSERT_NE(daily, nullptr);
        EXPECT_TRUE(game->Sent("Show_DailyReward"));
        // The prize is already settled when the window opens, before a box is picked. It is copied
        // because the window is gone by the time the grant is compared.
        const DailyRewardData prize = daily->m_Info;
        EXPECT_EQ(daily->Prompt->GetText(), "Pick a gift box!");
        // Index 1 in the button list is gift number 2, since the gifts are counted from 1.
        Press(*game, daily->GiftButtons[1]);
        EXPECT_EQ(daily->OpenedGift(), 2);
        // The other two are gone and stay shut.
        daily->OnGiftClick(1);
        // Calls the handler directly because the button itself is hidden by now; the handler too
        // must refuse a second pick.
        daily->OnGiftClick(3);
        EXPECT_EQ(daily->OpenedGift(), 2);
        EXPECT_FALSE(daily->GiftButtons[0]->GetNode()->ActiveSelf());
        EXPECT_FALSE(daily->GiftButtons[2]->GetNode()->ActiveSelf());
        game->RunFor(2.0); // the flight, the prize, its amount and the collect button
        EXPECT_EQ(daily->CoinText->GetText(), "+" + std::to_string(prize.Count));
        EXPECT_EQ(daily->Prompt->GetText(), "Congratulations!") << "nothing is left to pick";
        Press(*game, daily->CollecttButton);
        EXPECT_TRUE(game->Sent("Click_DailyReard_Collect"));
        EXPECT_EQ(game->Window<DailyRewardPanel>(UIPath::DailyRewardPanel), nullptr);

        const RewardData granted = prize.AsReward();
        // The prize is random, so the four checks cover every outcome: exactly one figure may
        // move. With Coin70 the money rises by 70 and all props stay at 0; with ShuffleProp only
        // the shuffle count becomes 1.
        EXPECT_EQ(Player().Money() - money, granted.Type == RewardIcon::Coin ? prize.Count : 0);
        EXPECT_EQ(Player().BackPropCount(), granted.Type == RewardIcon::Back ? 1 : 0);
        EXPECT_EQ(Player().TipPropCount(), granted.Type == RewardIcon::Tip ? 1 : 0);
        EXPECT_EQ(Player().ShufflePropCount(), granted.Type == RewardIcon::Shuffle ? 1 : 0);
    }
    // The game started again the same day.
    auto again = Start();
    EXPECT_EQ(again->Window<DailyRewardPanel>(UIPath::DailyRewardPanel), nullptr);
}

TEST_F(Rewards, AGiftListGrantsEveryEntryOnceAndTheScreenFollows) {
    auto game = Start();
    const int money = Player().Money();
    // The rewards travel as one window parameter holding the whole list, here one hint and thirty
    // coins.
    UIManager::Instance().ShowUI(UIPath::GiftRewardPanel,
                                 {std::vector<RewardData>{{RewardIcon::Tip, 1}, {RewardIcon::Coin, 30}}});
    game->RunFor(kShown);
    auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(Player().TipPropCount(), 0) << "nothing before collect";
    // The mark is shown on the prop button while the player has none of that prop.
    EXPECT_TRUE(game->game->TipPropMark->ActiveSelf());
    Press(*game, gift->ColletBtn);
    // Collecting closes the window, so the pointer is dropped instead of being kept to a panel
    // that no longer exists.
    gift = nullptr;
    EXPECT_EQ(Player().TipPropCount(), 1);
    EXPECT_EQ(Player().Money(), money + 30);
    EXPECT_EQ(Player().BackPropCount() + Player().ShufflePropCount(), 0);
    // The prop button and the coin counter follow the change events.
    EXPECT_EQ(game->game->TipPropCountText->GetText(), "1");
    EXPECT_FALSE(game->game->TipPropMark->ActiveSelf());
    EXPECT_EQ(game->game->CoinCountText->GetText(), std::to_string(money + 30));
    EXPECT_EQ(game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel), nullptr);

    // Opened with anything but a list, it closes at once and grants nothing.
    UIManager::Instance().ShowUI(UIPath::GiftRewardPanel, {std::string("not a list")});
    game->RunFor(kShown);
    EXPECT_EQ(game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel), nullptr);
    EXPECT_EQ(Player().Money(), money + 30);
}

// Follows one player through the whole chain: a hint button with none left opens the shop, a
// purchase succeeds, the next fails for lack of coins, and a shop closed without buying leads to
// the video offer and from there to the gift window.
TEST_F(Rewards, ANewPlayerBuysAHintTriesAgainAndWatchesAVideoForAMissingUndo) {
    // A hint costs 100, so 150 coins pay for one and leave 50, too few for the second.
    prefs.SetInt(GameDefine::PlayerMoney, 150);
    auto game = Start();
    GameController& screen = *game->game;
    EXPECT_EQ(screen.CoinCountText->GetText(), "150");

    // Pressing a prop button with a count of zero opens the shop, which remembers the prop that
    // was missing.
    Press(*game, screen.TipPropBtn);
    auto* shop = game->Window<ShopPanel>(UIPath::ShopPanel);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->ShowPropType, RewardIcon::Tip);
    EXPECT_EQ(shop->MoneyText->GetText(), "150");
    Press(*game, shop->BuyTipPropBtn);
    EXPECT_EQ(Player().Money(), 50);
    EXPECT_EQ(Player().TipPropCount(), 1);
    EXPECT_EQ(shop->MoneyText->GetText(), "50");
    EXPECT_EQ(screen.CoinCountText->GetText(), "50");
    EXPECT_EQ(screen.TipPropCountText->GetText(), "1");
    EXPECT_EQ(Toasts(*game), std::vector<std::string>{Localized(LocalizationKeys::PurchaseSuccess)});

    game->RunFor(1.5); // the toast is gone
    // The refused purchase must change neither coins nor hints and must say so in a toast of its
    // own.
    Press(*game, shop->BuyTipPropBtn);
    EXPECT_EQ(Player().Money(), 50);
    EXPECT_EQ(Player().TipPropCount(), 1);
    EXPECT_EQ(Toasts(*game), std::vector<std::string>{Localized(LocalizationKeys::NotEnoughCoins)});
    EXPECT_TRUE(game->Sent("ShopBuyPropHintClick"));

    Press(*game, shop->CloseBtn);
    // Press has already waited once. The extra time lets a window that follows the closing of the
    // shop appear, so that finding none means none was offered.
    game->RunFor(kShown);
    EXPECT_EQ(game->Window<ShopPanel>(UIPath::ShopPanel), nullptr);
    EXPECT_EQ(game->Window<AdRewardPanel>(UIPath::AdRewardPanel), nullptr) << "bought something: no offer";

    Press(*game, screen.BackPropBtn);
    // Looked up again because the earlier shop window was closed and its pointer is no longer
    // valid.
    shop = game->Window<ShopPanel>(UIPath::ShopPanel);
    ASSERT_NE(shop, nullptr);
    Press(*game, shop->CloseBtn);
    game->RunFor(kShown);
    auto* offer = game->Window<AdRewardPanel>(UIPath::AdRewardPanel);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->ShowPropType, RewardIcon::Back);
    EXPECT_TRUE(game->Sent("ShowWatchAdPanel"));

    game->RunFor(1.5);
    Press(*game, offer->WatchAdBtn); // nothing loaded yet
    EXPECT_EQ(Toasts(*game), std::vector<std::string>{Localized(LocalizationKeys::NoVideo)});
    EXPECT_TRUE(sdk.shown.empty());

    // From here the SDK has a video to show. The offer window stayed open after the failed try, so
    // the same button can be pressed again.
    sdk.ready = true;
    Press(*game, offer->WatchAdBtn);
    // The name handed to the SDK tells where the video was asked for; the shop's own video button
    // uses a different one.
    EXPECT_EQ(sdk.shown, std::vector<std::string>{"Store_Close"});
    // A finished video does not grant the prop itself. It replaces the offer with the gift window,
    // and the count changes when that is collected.
    sdk.Finish(/*rewarded=*/true);
    game->RunFor(kShown);
    EXPECT_EQ(game->Window<AdRewardPanel>(UIPath::AdRewardPanel), nullptr);
    auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(Player().BackPropCount(), 0) << "granted on collect";
    Press(*game, gift->ColletBtn);
    EXPECT_EQ(Player().BackPropCount(), 1);
    EXPECT_EQ(screen.BackPropCountText->GetText(), "1");
    EXPECT_FALSE(screen.BackPropMark->ActiveSelf());
}

// An offer needs both a prop the shop was opened for and no purchase at all. The middle case buys
// a different prop from the missing one, and that is enough to suppress the offer.
TEST_F(Rewards, ClosingTheShopOffersTheMissingPropOnlyWhenNothingWasBought) {
    struct Case {
        const char* name;
        std::optional<RewardIcon> openedFor;
        std::optional<RewardIcon> bought;
        bool offer;
    };
    const Case cases[] = {
        {"from the shop button", std::nullopt, std::nullopt, false},
        {"missing undo, shuffle bought", RewardIcon::Back, RewardIcon::Shuffle, false},
        {"missing shuffle, nothing bought", RewardIcon::Shuffle, std::nullopt, true},
    };
    auto game = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one game, so windows left open by the case before are closed first; a
        // leftover offer would be mistaken for a new one.
        UIManager::Instance().CloseAllUI();
        // Without parameters the shop opens as it does from its own button, with no missing prop
        // to offer later.
        UIManager::Instance().ShowUI(UIPath::ShopPanel, c.openedFor ? UIParams{*c.openedFor} : UIParams{});
        game->RunFor(kShown);
        auto* shop = game->Window<ShopPanel>(UIPath::ShopPanel);
        ASSERT_NE(shop, nullptr);
        if (c.bought) shop->OnBuy(*c.bought);
        Press(*game, shop->CloseBtn);
        game->RunFor(kShown);
        auto* offer = game->Window<AdRewardPanel>(UIPath::AdRewardPanel);
        EXPECT_EQ(offer != nullptr, c.offer);
        if (offer) {
            EXPECT_EQ(offer->ShowPropType, *c.openedFor);
        }
    }
}

// The same button is used twice, first with a video that is closed early and then with one watched
// to the end. The shop staying open after the first is what keeps its pointer usable for the
// second press.
TEST_F(Rewards, AVideoClosedBeforeItsRewardGrantsNothingAndLeavesTheShopOpen) {
    auto game = Start();
    // The video has to be loaded before the button is pressed; otherwise the SDK would not be
    // asked to show anything.
    sdk.ready = true;
    const int money = Player().Money();
    UIManager::Instance().ShowUI(UIPath::ShopPanel);
    game->RunFor(kShown);
    auto* shop = game->Window<ShopPanel>(UIPath::ShopPanel);
    ASSERT_NE(shop, nullptr);
    Press(*game, shop->WatchAdBtn);
    EXPECT_EQ(sdk.shown, std::vector<std::string>{"IAP_Store"});
    EXPECT_TRUE(game->Sent("ShopRewardAdClick"));
    sdk.Finish(/*rewarded=*/false);
    game->RunFor(kShown);
    EXPECT_EQ(game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel), nullptr);
    EXPECT_NE(game->Window<ShopPanel>(UIPath::ShopPanel), nullptr);
    EXPECT_EQ(Player().Money(), money);

    // Watched to the end: a hundred coins, through the gift window.
    Press(*game, shop->WatchAdBtn);
    sdk.Finish(/*rewarded=*/true);
    game->RunFor(kShown);
    auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
    ASSERT_NE(gift, nullptr);
    // The coins arrive through collecting, not when the video ends.
    gift->OnCollect();
    EXPECT_EQ(Player().Money(), money + ShopPanel::AdCoins);
}

// An owed gift survives being closed and a restart, and leaves the record only when collected. The
// test follows it from the record through the back key to a collect together with another gift,
// and then to a start with nothing owed.
TEST_F(Rewards, AStarGiftClosedWithTheBackKeyIsOfferedAgainAndGrantedOnce) {
    // The last run recorded the gift and stopped before it was collected.
    PlayerPrefsUtil::SetStore(&prefs);
    // No game exists yet to connect the preferences, so the store was set by hand just above. The
    // second call repeats level 5 with 3 stars and must add nothing: one star gift is two rewards,
    // a prop and coins, so two entries and not four.
    CompletePanel::RecordStarGift(5, 3);
    CompletePanel::RecordStarGift(5, 3);
    ASSERT_EQ(RewardGrant::PendingRewards().size(), 2u) << "the same win's gift is kept once";
    {
        auto game = Start();
        const int money = Player().Money();
        auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
        ASSERT_NE(gift, nullptr) << "a gift owed from the last run opens with the screen";
        // The back key closes the window without collecting, so neither the money nor the record
        // of what is owed may change.
        game->finger.Back();
        game->RunFor(kShown);
        EXPECT_EQ(game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel), nullptr);
        EXPECT_EQ(RewardGrant::PendingRewards().size(), 2u) << "closed, still owed";
        EXPECT_EQ(Player().Money(), money);

        // The next collect of any gift takes the owed one along.
        UIManager::Instance().ShowUI(UIPath::GiftRewardPanel,
                                     {std::vector<RewardData>{{RewardIcon::Coin, 100}}});
        game->RunFor(kShown);
        gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
        ASSERT_NE(gift, nullptr);
        // One entry from the list just passed in and two from the owed gift.
        EXPECT_EQ(gift->Shown().size(), 3u);
        gift->OnCollect();
        // No frame runs between the two calls, so the window is still there to take the second
        // one, and it must not pay again.
        gift->OnCollect();
        EXPECT_EQ(Player().Money(), money + 100 + CompletePanel::GiftCoins);
        // Which prop the star gift holds is not fixed, so the three counts are added up; the total
        // has to be exactly one.
        EXPECT_EQ(Player().BackPropCount() + Player().TipPropCount() + Player().ShufflePropCount(), 1);
        EXPECT_TRUE(RewardGrant::Pending().empty());
    }
    // Nothing is owed at the next start.
    auto again = Start();
    EXPECT_EQ(again->Window<GiftRewardPanel>(UIPath::GiftRewardPanel), nullptr);
}

// Here the star gift itself was never recorded, only the win. The next start has to settle that
// win from its saved record, open the gift it earned and clear the star count.
TEST_F(Rewards, AWinStoppedBeforeItsStarGiftOwesTheGiftAtTheNextStart) {
    // The saved count is the same 13 as in the record, with 3 more stars from the win. After the
    // start the count is 0, not 16, because the gift uses the stars up.
    prefs.SetInt(GameDefine::CurStarNum, 13);
    LevelWinRecord win;
    win.Level = 4;
    win.Star = 3;
    win.Score = 3100;
    win.AddStarNum = 3;
    win.Money = PlayerDataModule::Instance().Money();
    win.CurStarNum = 13;
    // Stored as JSON under the controller's own key, which must be filled before Start because the
    // record is picked up while the screen loads.
    prefs.SetString(GameController::PendingWinStr, win.ToJson());
    auto game = Start();
    EXPECT_EQ(Player().CurStarNum(), 0);
    auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
    ASSERT_NE(gift, nullptr);
    // The size is asserted before the entries are indexed. The first is some prop, its kind left
    // open, and the second the fixed amount of coins.
    ASSERT_EQ(gift->Shown().size(), 2u);
    EXPECT_NE(gift->Shown()[0].Type, RewardIcon::Coin);
    EXPECT_EQ(gift->Shown()[1].Count, CompletePanel::GiftCoins);
}

// The gift window may open while a video still covers the screen, so it celebrates again when that
// video closes. It must do so a single time, however many videos close while it stays open.
TEST_F(Rewards, AGiftListSparklesWhenUpAndOnceMoreWhenTheVideoItOpenedUnderCloses) {
    auto game = Start();
    UIManager::Instance().ShowUI(UIPath::GiftRewardPanel, {std::vector<RewardData>{{RewardIcon::Tip, 1}}});
    game->RunFor(kShown);
    auto* gift = game->Window<GiftRewardPanel>(UIPath::GiftRewardPanel);
    ASSERT_NE(gift, nullptr);
    // Counts the nodes of that name in the whole subtree. The comparison adds 1 for a match and 0
    // otherwise, and the std::function captures itself by reference so that it can call itself for
    // the children.
    const std::function<int(const Node&)> celebrations = [&celebrations](const Node& node) {
        int n = node.Name() == "Celebration";
        for (const auto& child : node.Children())
            n += celebrations(*child);
        return n;
    };
    EXPECT_EQ(celebrations(*gift->GetNode()), 1);
    // Sends the closing event twice with no frame in between. The first adds one celebration to
    // the one already there, the second none, so the total is 2 and not 3.
    for (int closed = 0; closed < 2; ++closed)
        EventManager::Instance().TriggerEvent(EventName::ADS_REWARD_CLOSE);
    EXPECT_EQ(celebrations(*gift->GetNode()), 2) << "once more, not at every video";
}
