// The spin wheel: what a spin may draw and where the wheel rests, the prize paid exactly once
// whichever way the window goes, the advertisement spins, and the game-screen button's cooldown
// across a restart. Played over the whole game screen with the scripted finger.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"
#include "economy/RewardedSdk.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/TurnTablePanel.h"
#include "economy/TurntableNeedle.h"
#include "engine/base/Random.h"
#include "engine/ui/Text.h"
#include "services/TimeUtil.h"
#include "shell/MessagePanel.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// A window has grown in and its buttons take a finger.
constexpr double kShown = 0.5;
// A whole spin, and the result page grown in.
constexpr double kSpun = TurnTablePanel::kSpeedUpSeconds + TurnTablePanel::kSlowDownSeconds + 0.6;

// fmod keeps the sign of its first operand, so a negative remainder is lifted by one turn: -405
// leaves -45 and becomes 315.
float Normalize(float degrees) {
    const float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

// How far `angle` lies inside sector `index` (whose centre rests under the needle at -45 index):
// the distance to its nearer edge, negative outside it.
float InsideBy(float angle, int index) {
    // Adding 45 per index moves the sector's centre to 0, and the wrap to -180..180 makes both
    // sides count alike. For index 1, an angle of -1480 gives -1435, then 5, so it lies 17.5
    // inside; for index 0, an angle of -40 lies 17.5 outside.
    float off = Normalize(angle + 45.0f * static_cast<float>(index));
    if (off > 180.0f) off -= 360.0f;
    return 22.5f - std::fabs(off);
}

struct Holdings {
    int money, back, tip, shuffle;
};

// Reads the live player data, so the first reading belongs after Start and before the spin, and
// the second after the window has gone.
Holdings Hold() {
    PlayerDataModule& p = PlayerDataModule::Instance();
    return {p.Money(), p.BackPropCount(), p.TipPropCount(), p.ShufflePropCount()};
}

// What a prize of `type` added between the two readings, and whether anything else changed.
int Gained(const Holdings& a, const Holdings& b, TurntableType type, bool& elsewhere) {
    // Each branch returns the change in the prize's own holding and flags a change in the other
    // three, so a prize paid in the wrong kind shows up even when the amount is right. Types other
    // than the three props are counted as money.
    const int dm = b.money - a.money, db = b.back - a.back, dt = b.tip - a.tip, ds = b.shuffle - a.shuffle;
    switch (type) {
    case TurntableType::BackProp:
        elsewhere = dm || dt || ds;
        return db;
    case TurntableType::TipProp:
        elsewhere = dm || db || ds;
        return dt;
    case TurntableType::ShuffleProp:
        elsewhere = dm || db || dt;
        return ds;
    default:
        elsewhere = db || dt || ds;
        return dm;
    }
}

// Keeps the stores and the scripted SDK while games come and go: Start hands the game to the test,
// which can destroy it and start another on the same preferences, as after a restart. What is kept
// also carries over between games, the list of shown videos included.
class Wheel : public ::testing::Test {
protected:
    // The clock offset is static and outlives the fixture; left in place, it would shift the time
    // of the tests that follow.
    void TearDown() override { TimeUtil::ResetClockOffset(); }

    std::unique_ptr<TestGame> Start(std::uint64_t seed = 20261225) {
        resources.WriteLevel(1, LevelJson(1, 3, FortyPlaces()));
        prefs.SetInt(GameDefine::CurrentLevel, 1);
        prefs.SetInt(GameDefine::TurnTableState, 1);
        auto game =
            std::make_unique<TestGame>(resources, prefs, db, false, seed, "/plumvale-test-data", &sdk);
        // Toasts are made, so that a button's message can be read.
        MessagePanel::Register(game->templates, nullptr);
        // Completes the SDK's start-up through the callback handed over by now, if any, so it
        // follows the game's construction and precedes loading.
        sdk.Start();
        game->RunFor(TestGame::kLoaded);
        return game;
    }
    // Taps the game-screen button with the finger rather than calling the window up, so a button
    // that is cooling down gives null here.
    static TurnTablePanel* Open(TestGame& game) {
        game.Press(game.game->TurnTableBtn);
        game.RunFor(kShown);
        return game.Window<TurnTablePanel>(UIPath::TurnTablePanel);
    }
    // The window opened and spun once, on its prize page; null when it did not open.
    static TurnTablePanel* OpenAndSpin(TestGame& game) {
        TurnTablePanel* wheel = Open(game);
        if (!wheel) return nullptr;
        Press(game, wheel->RotateButton);
        game.RunFor(kSpun);
        return wheel;
    }
    // Taps a button that must exist and be visible, then gives the result time to show. A failing
    // ASSERT returns from this function alone, and the calling test goes on.
    static void Press(TestGame& game, const ComponentRef<Button>& button) {
        ASSERT_TRUE(button.Get());
        ASSERT_TRUE(button.Get()->GetNode()->ActiveInHierarchy());
        game.Press(button);
        game.RunFor(kShown);
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
    RewardedSdk sdk;
};

} // namespace

TEST(WheelDraw, NeverTheCashSectorAndAlwaysFiveDegreesInsideTheDrawnOne) {
    Random random;
    // A fixed seed makes the 20000 draws the same in each run, so the bounds below cannot fail by
    // chance.
    random.Seed(7);
    std::set<int> indices, turns;
    float closest = 90;
    for (int i = 0; i < 20000; ++i) {
        const int index = TurnTablePanel::DrawIndex(random);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 6) << "the cash sector is never drawn";
        indices.insert(index);
        const float angle = TurnTablePanel::DrawAngle(random, index);
        closest = std::min(closest, InsideBy(angle, index));
        turns.insert(TurnTablePanel::DrawTurns(random));
    }
    EXPECT_EQ(indices.size(), 7u) << "every other sector can come up";
    // The tolerance absorbs float rounding. With a margin of five degrees the draw may stray 17.5
    // from the centre, and InsideBy then gives 5.
    EXPECT_GE(closest, TurnTablePanel::kEdgeMargin - 1e-4f);
    EXPECT_LT(closest, TurnTablePanel::kEdgeMargin + 0.05f) << "the whole allowed span is used";
    EXPECT_EQ(turns, (std::set<int>{4, 5, 6, 7}));
}

TEST_F(Wheel, ASpinSlowsIntoItsSectorWithTheNeedleTickingAndShowsThatPrize) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // The preferences outlive the game of the previous seed, and a cooldown left in them would
        // keep the button shut.
        prefs.DeleteAll();
        auto game = Start(seed);
        TurnTablePanel* wheel = Open(*game);
        ASSERT_NE(wheel, nullptr);
        EXPECT_TRUE(game->Sent("TurnTable_Show"));
        Press(*game, wheel->RotateButton);
        EXPECT_EQ(wheel->CurPlateState, PlateState::Rotate);
        EXPECT_FALSE(wheel->m_ItemData) << "nothing is won before the wheel stops";
        game->RunFor(kSpun);
        ASSERT_EQ(wheel->CurPlateState, PlateState::End);
        const float rest = wheel->RotateObj.Get()->localRotationZ;
        // Both are reduced to one turn first, so that whole turns do not count in the comparison.
        EXPECT_NEAR(Normalize(rest), Normalize(wheel->Angle), 1e-2f);
        // Looser than the bound on the bare draw: past 1024 degrees neighbouring floats lie more
        // than 1e-4 apart.
        EXPECT_GE(InsideBy(rest, wheel->SelectIndex), TurnTablePanel::kEdgeMargin - 1e-3f);
        // The wheel turns towards negative angles, so more turns mean a smaller number, and four
        // of them are -1440.
        EXPECT_LE(rest, -4 * 360.0f) << "at least four whole turns wound down";
        EXPECT_GT(wheel->PlateNeedle.Get()->Ticks(), 4) << "the pegs ticked past the needle";
        EXPECT_FALSE(wheel->PlateNeedle.Get()->IsCanAudio);
        ASSERT_TRUE(wheel->m_ItemData);
        EXPECT_EQ(wheel->m_ItemData->type,
                  wheel->TurntableList[static_cast<std::size_t>(wheel->SelectIndex)].type);
        EXPECT_EQ(wheel->SuccessText.Get()->GetText(), "+" + std::to_string(wheel->m_ItemData->count));
        // The result page takes the wheel's place by scale: the page stands at 1 and the wheel at
        // 0.
        EXPECT_FLOAT_EQ(wheel->SuccessPan.Get()->localScale.x, 1.0f);
        EXPECT_FLOAT_EQ(wheel->RotateObj.Get()->localScale.x, 0.0f);
    }
}

TEST_F(Wheel, ThePrizeIsPaidExactlyOnceWhicheverWayTheWindowGoes) {
    // One way for the window to go. leave runs after the spin has begun, and after the wheel has
    // stopped unless waitForStop is false, which makes the prize fall due in mid-spin.
    struct Case {
        const char* name;
        bool multiply; // watch the multiply video once the wheel stopped
        std::function<void(TestGame&, TurnTablePanel&)> leave;
        bool waitForStop = true;
    };
    const Case cases[] = {
        {"collect, then close", false,
         [](TestGame& g, TurnTablePanel& w) {
             Press(g, w.ColletTextButton);
             Press(g, w.CloseButton);
         }},
        {"close button on the result page", false,
         [](TestGame& g, TurnTablePanel& w) { Press(g, w.CloseButton); }},
        {"back key on the result page", false,
         [](TestGame& g, TurnTablePanel&) {
             g.finger.Back();
             g.RunFor(kShown);
         }},
        {"close button while the wheel still turns", false,
         [](TestGame& g, TurnTablePanel& w) { Press(g, w.CloseButton); }, false},
        {"every window swept away mid-spin", false,
         [](TestGame& g, TurnTablePanel&) {
             UIManager::Instance().CloseAllUI();
             g.RunFor(kShown);
         },
         false},
        {"multiplied: collects by itself, a late collect tap pays nothing more", true,
         [](TestGame& g, TurnTablePanel& w) {
             // Time for the multiplied prize to collect itself; the button may be gone or hidden
             // afterwards, hence the checks before the late tap.
             g.RunFor(2.0);
             if (Button* collect = w.ColletTextButton.Get();
                 collect && collect->GetNode()->ActiveInHierarchy())
                 g.Press(w.ColletTextButton);
             g.RunFor(kShown);
             Press(g, w.CloseButton);
         }},
        {"multiplied, then closed at once", true,
         [](TestGame& g, TurnTablePanel& w) { Press(g, w.CloseButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        sdk.ready = true;
        auto game = Start();
        const Holdings before = Hold();
        TurnTablePanel* wheel = Open(*game);
        ASSERT_NE(wheel, nullptr);
        Press(*game, wheel->RotateButton);
        // The sector is settled as soon as the spin begins, so the prize can be read while the
        // wheel still turns.
        const int index = wheel->SelectIndex;
        // Copied, because the window and its list are gone by the time the payment is compared.
        const TurntableItemData prize = wheel->TurntableList[static_cast<std::size_t>(index)];
        if (c.waitForStop) game->RunFor(kSpun);
        if (c.multiply) {
            // The SDK's list grows from case to case, so the count is compared with the one before
            // the tap.
            const std::size_t videos = sdk.shown.size();
            Press(*game, wheel->WatchAdButton);
            sdk.Finish(true);
            game->RunFor(0.2);
            // No second video for a prize already multiplied: the offer is gone, and a late
            // reward multiplies nothing again.
            EXPECT_FALSE(wheel->WatchAdButton.Get()->GetNode()->ActiveInHierarchy());
            EXPECT_EQ(sdk.shown.size(), videos + 1);
            wheel->OnDoubledSuccess();
            game->RunFor(0.2);
        }
        c.leave(*game, *wheel);
        game->RunFor(2.0);
        EXPECT_EQ(game->Window<TurnTablePanel>(UIPath::TurnTablePanel), nullptr);
        bool elsewhere = false;
        // A multiplied prize replaces the plain one rather than adding to it: a count of 2 at a
        // rate of 3 has to bring 6, not 8.
        EXPECT_EQ(Gained(before, Hold(), prize.type, elsewhere),
                  c.multiply ? prize.count * prize.rate : prize.count);
        EXPECT_FALSE(elsewhere);
        EXPECT_FALSE(game->game->TurnTableBtn.Get()->Interactable()) << "the cooldown started";
        EXPECT_GT(game->game->NextTurnTableTime, TimeUtil::GetCurrTime());
    }
}

TEST_F(Wheel, AdvertisementsBuyTwoMoreSpinsThenCollectClosesTheWindow) {
    auto game = Start();
    TurnTablePanel* wheel = OpenAndSpin(*game);
    ASSERT_NE(wheel, nullptr);

    // Without a video ready, the multiply button plays nothing and multiplies nothing.
    sdk.ready = false;
    Press(*game, wheel->WatchAdButton);
    EXPECT_TRUE(sdk.shown.empty());
    EXPECT_FALSE(wheel->m_IsRate);

    sdk.ready = true;
    // Read from the localization table, so the check below covers the counter and not the wording.
    const std::string again =
        LocalizationManager::Instance().GetValue(LocalizationKeys::SpinAgain).value_or("");
    // After the opening spin the offer counts down, (2/2) first and then (1/2), with one video for
    // each.
    for (int left = TurnTablePanel::SpinAgainAllCount; left > 0; --left) {
        SCOPED_TRACE(left);
        Press(*game, wheel->ColletTextButton);
        ASSERT_TRUE(wheel->SpinAgainButton.Get()->GetNode()->ActiveInHierarchy());
        EXPECT_EQ(wheel->SpinAgainText.Get()->GetText(), again + "(" + std::to_string(left) + "/2)");
        const std::size_t shown = sdk.shown.size();
        Press(*game, wheel->SpinAgainButton);
        ASSERT_EQ(sdk.shown.size(), shown + 1);
        EXPECT_EQ(sdk.shown.back(), "Turn_Table");
        EXPECT_EQ(wheel->CurPlateState, PlateState::End) << "no spin before the video's reward";
        sdk.Finish(true);
        game->RunFor(0.1);
        EXPECT_EQ(wheel->CurPlateState, PlateState::Rotate);
        game->RunFor(kSpun);
    }
    EXPECT_EQ(wheel->SpinNum, 3);
    Press(*game, wheel->ColletTextButton);
    game->RunFor(1.0);
    EXPECT_EQ(game->Window<TurnTablePanel>(UIPath::TurnTablePanel), nullptr) << "the third collect closes";
}

// The texts of the toasts on screen.
std::vector<std::string> Toasts(TestGame& game) {
    std::vector<MessagePanel*> found;
    game.engine.Scenes().ActiveScene().Root().GetComponentsInChildren(found);
    std::vector<std::string> texts;
    // Destruction is not immediate, so a toast on its way out can still be found in the tree and
    // is left out.
    for (MessagePanel* toast : found)
        if (!toast->GetNode()->IsDestroying()) texts.push_back(toast->MessageText->GetText());
    return texts;
}

TEST_F(Wheel, WithoutAVideoBothVideoButtonsSaySoAndChangeNothing) {
    const std::string noVideo = "No video available right now. Please try again later.";
    auto game = Start();
    TurnTablePanel* wheel = OpenAndSpin(*game);
    ASSERT_NE(wheel, nullptr);

    sdk.ready = false;
    // The game's own Press is used because the helper would let half a second pass before the
    // toast is read.
    game->Press(wheel->WatchAdButton);
    EXPECT_EQ(Toasts(*game), std::vector<std::string>{noVideo});
    game->RunFor(2.0); // the toast is gone
    EXPECT_TRUE(sdk.shown.empty());
    EXPECT_FALSE(wheel->m_IsRate);

    Press(*game, wheel->ColletTextButton);
    ASSERT_TRUE(wheel->SpinAgainButton.Get()->GetNode()->ActiveInHierarchy());
    game->Press(wheel->SpinAgainButton);
    EXPECT_EQ(Toasts(*game), std::vector<std::string>{noVideo});
    game->RunFor(kShown);
    EXPECT_TRUE(sdk.shown.empty());
    EXPECT_EQ(wheel->CurPlateState, PlateState::End);
    EXPECT_TRUE(wheel->SpinAgainButton.Get()->GetNode()->ActiveInHierarchy()) << "the offer stays";
}

TEST_F(Wheel, ClosingWithoutASpinLeavesTheWheelReady) {
    auto game = Start();
    TurnTablePanel* wheel = Open(*game);
    ASSERT_NE(wheel, nullptr);
    Press(*game, wheel->CloseButton);
    game->RunFor(1.0);
    EXPECT_TRUE(game->game->TurnTableBtn.Get()->Interactable());
    EXPECT_EQ(prefs.GetString(GameDefine::NextTurnTableTime, ""), "");
}

TEST_F(Wheel, TheCooldownCountsDownFromTenMinutesAcrossARestartAndEndsOnTime) {
    {
        // The block ends the first game before the clock is moved and the second one starts on the
        // same preferences.
        auto game = Start();
        TurnTablePanel* wheel = Open(*game);
        ASSERT_NE(wheel, nullptr);
        Press(*game, wheel->RotateButton);
        game->RunFor(kSpun);
        Press(*game, wheel->CloseButton);
        game->RunFor(0.5);
        // The cooldown counts wall seconds: one may tick over while the window closes.
        const std::string counted = game->game->TurnTableText.Get()->GetText();
        EXPECT_TRUE(counted == "10:00" || counted == "09:59") << counted;
        EXPECT_FALSE(game->game->TurnTableBtn.Get()->Interactable());
    }
    // With nothing stored, the default "0" fails the comparison below instead of making stoll
    // throw.
    const std::int64_t stored = std::stoll(prefs.GetString(GameDefine::NextTurnTableTime, "0"));
    EXPECT_NEAR(static_cast<double>(stored), static_cast<double>(TimeUtil::GetCurrTime() + 600), 2.0);

    // Half of the 600 seconds pass between the two games, so about five minutes must be left.
    TimeUtil::AddClockOffset(300);
    {
        auto game = Start();
        EXPECT_FALSE(game->game->TurnTableBtn.Get()->Interactable())
            << "still cooling down after the restart";
        const std::string shown = game->game->TurnTableText.Get()->GetText();
        // Loading takes wall time too, so the display may have ticked down by up to two seconds.
        EXPECT_TRUE(shown == "05:00" || shown == "04:59" || shown == "04:58") << shown;
        game->Press(game->game->TurnTableBtn);
        game->RunFor(kShown);
        EXPECT_EQ(game->Window<TurnTablePanel>(UIPath::TurnTablePanel), nullptr)
            << "a cooling button opens nothing";

        // 300 and 301 add up to one second more than the cooldown; the run that follows gives the
        // game time to notice.
        TimeUtil::AddClockOffset(301);
        game->RunFor(2.5);
        EXPECT_TRUE(game->game->TurnTableBtn.Get()->Interactable());
        EXPECT_EQ(game->game->TurnTableText.Get()->GetText(), "");
        EXPECT_NE(Open(*game), nullptr);
    }
}

TEST_F(Wheel, AStoredCooldownThatIsNotATimeLeavesTheWheelReady) {
    // "12ab" begins with digits but must not count as 12, and the last text is too large for a
    // 64-bit integer.
    for (const char* stored : {"", "soon", "12ab", "99999999999999999999999"}) {
        SCOPED_TRACE(stored);
        // Written before Start, since the game has to meet the bad value while it loads.
        prefs.SetString(GameDefine::NextTurnTableTime, stored);
        auto game = Start();
        EXPECT_TRUE(game->game->TurnTableBtn.Get()->Interactable());
        EXPECT_EQ(game->game->NextTurnTableTime, 0);
    }
}
