// The how-to-play demo inside the shipped tips window, on the headless game: a script of our own
// is handed to the demo before its first frame, and game time runs through the engine.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/TipCard.h"
#include "economy/TipCardGroup.h"
#include "economy/TipController.h"
#include "engine/ui/Text.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// The waits below are multiples of the demo's own step plus a margin, so a changed interval moves
// the tests with it.
constexpr double kStep = TipController::StepInterval;

// Builds the headless game, opens the tips window on it and hands back the demo before it has run,
// so a test steps it with RunFor. The game is declared last and so destroyed first, while the
// folder and the stores it was built on still exist.
class TipDemo : public ::testing::Test {
protected:
    // A level that opens no window by itself, then the tips window playing `script`.
    TipController* Open(const TipLevel& script, bool showBalance) {
        // The level file and the current level have to be stored before the game is built, because
        // the load that follows runs on them.
        resources.WriteLevel(3, LevelJson(3, 3, FortyPlaces()));
        prefs.SetInt(GameDefine::CurrentLevel, 3);
        game = std::make_unique<TestGame>(resources, prefs, db);
        game->RunFor(TestGame::kLoaded);
        PlayerDataModule::Instance().SetShowBalance(showBalance);
        UIManager::Instance().ShowUI(UIPath::TipsPanel);
        std::vector<TipController*> demo;
        UIManager::Instance().GetUI(UIPath::TipsPanel)->GetNode()->GetComponentsInChildren(demo);
        // None or several demos give null, which the callers' ASSERT_NE turns into a stop before
        // the pointer is used.
        if (demo.size() != 1) return nullptr;
        // No game time may run between ShowUI and this line, or the demo would begin without this
        // script.
        demo[0]->Script = script;
        return demo[0];
    }
    // Where a node's rectangle lies on the canvas: bottom and top edges, in world units.
    static std::pair<float, float> Span(const Node* node) {
        // Two opposite corners are enough for the edges as long as the node is neither rotated nor
        // flipped.
        const Rect local = node->LocalRect();
        return {node->LocalToWorld(local.Min()).y, node->LocalToWorld(local.Max()).y};
    }
    // An empty part names the panel itself; "Demo" becomes the path Panel/Demo.
    static Node* PanelPart(const char* part) {
        return UIManager::Instance()
            .GetUI(UIPath::TipsPanel)
            ->GetNode()
            ->Find(*part ? std::string("Panel/") + part : std::string("Panel"));
    }
    // The values are exponents of two, in tray order: 4 stands for the tile 16, and two tiles of 2
    // merge into one of 3.
    static std::vector<std::int32_t> Tray(const TipController& demo) {
        std::vector<std::int32_t> values;
        for (const auto& card : demo.CardList)
            values.push_back(card.Get()->Value);
        return values;
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
    std::unique_ptr<TestGame> game;
};

TEST_F(TipDemo, APlaceHeldInTwoLayersGivesUpBothTilesInOneStepLowerLayerFirst) {
    TipLevel script;
    // The place (0, 0) holds a 2 in both layers, the single step names that place, and the 6
    // beside it is not played.
    script.CardList = {{{0, 0, 2}, {3, 0, 6}}, {{0, 0, 2}}};
    script.PlayStepList = {{0, 0}};
    TipController* demo = Open(script, false);
    ASSERT_NE(demo, nullptr);
    game->RunFor(0.1);
    EXPECT_TRUE(demo->CardGroupList[0].Get()->GetCard({0, 0})->IsCover);
    // Ends just after the first step, while the two tiles still lie side by side in the tray;
    // later they would already be one.
    game->RunFor(kStep + 0.05);
    ASSERT_EQ(demo->CardList.size(), 2u);
    EXPECT_EQ(demo->CardList[0].Get()->GroupIndex, 0) << "the lower layer's tile went first";
    EXPECT_EQ(demo->CardList[1].Get()->GroupIndex, 1);
    EXPECT_EQ(demo->BoardCardCount(), 1u);
    game->RunFor(1.0);
    EXPECT_EQ(Tray(*demo), std::vector<std::int32_t>{3}) << "the pair merged";
}

TEST_F(TipDemo, ATapOnAFullTrayLeavesTheTileOnTheBoard) {
    TipLevel script;
    script.CardList.emplace_back();
    for (int i = 0; i < 8; ++i) {
        // The values run from 9 down to 2, so no two are equal, nothing merges, and the eighth tap
        // meets seven tiles.
        script.CardList[0].push_back({static_cast<float>(i), 0, static_cast<float>(9 - i)});
        script.PlayStepList.push_back({static_cast<float>(i), 0});
    }
    TipController* demo = Open(script, false);
    ASSERT_NE(demo, nullptr);
    game->RunFor(8 * kStep + 0.5);
    EXPECT_EQ(demo->CardList.size(), 7u);
    EXPECT_EQ(demo->BoardCardCount(), 1u);
    EXPECT_NE(demo->CardGroupList[0].Get()->GetCard({7, 0}), nullptr);
    EXPECT_EQ(demo->Starts(), 1);
    game->RunFor(kStep + 0.2);
    EXPECT_EQ(demo->Starts(), 2) << "a script that leaves tiles behind starts over rather than stalling";
}

TEST_F(TipDemo, TheBalanceGrowsWithLongChainsOnlyInThePerMergeCashMode) {
    // 16, 8, 4, 2 in the tray, then a 2: a chain of four merges; a 64 is left to take last.
    TipLevel script;
    // The second 1 makes a 2, which meets the 2 and makes a 3, then a 4, then a 5: four merges,
    // worth 0.04 on top of 99.01 in the cash mode.
    script.CardList = {{{-2, 0, 4}, {-1, 0, 3}, {0, 0, 2}, {1, 0, 1}, {2, 0, 1}, {3, 0, 6}}};
    script.PlayStepList = {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const struct {
        bool showBalance;
        const char* shown;
    } cases[] = {{true, "99.05"}, {false, "99.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showBalance);
        const std::string before = prefs.GetString(GameController::LevelHistoryStr, "");
        TipController* demo = Open(script, c.showBalance);
        ASSERT_NE(demo, nullptr);
        game->RunFor(0.1);
        EXPECT_EQ(demo->BalanceObj->ActiveSelf(), c.showBalance);
        EXPECT_EQ(demo->BonusText->ActiveSelf(), c.showBalance);
        EXPECT_EQ(demo->BalanceText.Get()->GetText(), "99.01");
        const std::int32_t score = game->game->Score;
        // Long enough for the fifth tile's whole chain, but short of the sixth step, which would
        // put the 6 into the tray beside the 5.
        game->RunFor(5 * kStep + 1.2);
        EXPECT_EQ(Tray(*demo), std::vector<std::int32_t>{5});
        EXPECT_EQ(demo->Balance.ToString(), c.shown);
        EXPECT_EQ(demo->BalanceText.Get()->GetText(), c.shown);
        EXPECT_EQ(game->game->Score, score) << "the demo scores nothing";
        EXPECT_EQ(prefs.GetString(GameController::LevelHistoryStr, ""), before) << "nor saves the level";
        EXPECT_EQ(game->tray->CardCount(), 0) << "nor touches the real tray";
        game->RunFor(kStep + 0.5);
        EXPECT_EQ(demo->Starts(), 2) << "the emptied board starts the demo again";
        EXPECT_EQ(demo->BalanceText.Get()->GetText(), "99.01");
        // Open builds the new game before its assignment would drop the old one, so the old one
        // goes here to keep two from living at once.
        game.reset();
    }
}

TEST_F(TipDemo, TheWindowClosesUpWithoutTheBalanceAndTheAddedAmountRisesOnTheMat) {
    // The same four-merge chain as above.
    TipLevel script;
    script.CardList = {{{-2, 0, 4}, {-1, 0, 3}, {0, 0, 2}, {1, 0, 1}, {2, 0, 1}, {3, 0, 6}}};
    script.PlayStepList = {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}};
    TipController* demo = Open(script, false);
    ASSERT_NE(demo, nullptr);
    game->RunFor(1.0); // the window has grown to its size
    const auto gap = [] { return Span(PanelPart("Demo")).first - Span(PanelPart("Rules")).second; };
    EXPECT_LT(gap(), 60) << "no empty band where the hidden balance would be";
    const float shortPanel = PanelPart("")->LocalRect().height;

    // The cash mode coming on while the window is open makes room for the balance and its bonus.
    PlayerDataModule::Instance().SetShowBalance(true);
    // Sent after the mode is set, so that whoever handles the event reads the new value.
    EventManager::Instance().TriggerEvent(EventName::UI_BALANCE_REFRESH);
    game->RunFor(0.1);
    const auto [demoBottom, demoTop] = Span(PanelPart("Demo"));
    const float rulesTop = Span(PanelPart("Rules")).second;
    for (const char* part : {"BalanceObj", "BonusText"}) {
        SCOPED_TRACE(part);
        const auto [bottom, top] = Span(PanelPart(part));
        EXPECT_LT(top, demoBottom);
        EXPECT_GT(bottom, rulesTop);
    }
    EXPECT_GT(PanelPart("")->LocalRect().height, shortPanel);

    // The chain's "+ 0.04" rises and fades without leaving the mat.
    bool seen = false;
    // The label is on screen for a while and then gone, so the time is walked in short strides and
    // the panel's texts are searched anew after each.
    for (double t = 0; t < 5 * kStep + 2.5; t += 0.05) {
        game->RunFor(0.05);
        std::vector<Text*> texts;
        PanelPart("")->GetComponentsInChildren(texts);
        for (const Text* text : texts) {
            // With a start position of 0, rfind can match only at the front, so this keeps the
            // texts that begin with "+ ".
            if (text->GetText().rfind("+ ", 0) != 0) continue;
            if (!seen) {
                EXPECT_EQ(demo->BalanceText.Get()->GetText(), "99.05");
            }
            seen = true;
            const auto [bottom, top] = Span(text->GetNode());
            EXPECT_GE(bottom, demoBottom) << "at " << t << " s";
            EXPECT_LE(top, demoTop) << "at " << t << " s";
        }
    }
    // Without a sighting, the checks in the loop would pass by never running.
    EXPECT_TRUE(seen) << "the chain showed its added amount";
}

} // namespace
