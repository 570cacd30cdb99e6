// The level session played like a player: the screen starts, a level loads, tiles are tapped and
// the screen's buttons pressed through the scripted finger.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"

#include "audio/AudioModule.h"
#include "backends/LogCapture.h"
#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "core/DifficultyRules.h"
#include "core/MergeRules.h"
#include "economy/CompletePanel.h"
#include "economy/RewardData.h"
#include "economy/ShopPanel.h"
#include "economy/TipController.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "text/LocalizationText.h"
#include "ui/TipsPanel.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// Five places in a row, and one above between the second and the third.
const std::vector<Places> kRowAndCap = {{{-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0.5f, 0}}};

// Fixture for a played session. The level files, preferences and database belong to the fixture
// and not to a game, so a test can end one TestGame and start another that finds what the first
// one stored.
class Session : public ::testing::Test {
protected:
    // The player is on `level`, which is the file written for it.
    std::unique_ptr<TestGame> Play(int level, const std::string& json, bool guide = false) {
        // The file and the current level are written before the game is built, because the screen
        // picks its level from them while it starts. RunFor then carries the session through the
        // load, so the caller gets a board that is ready to be tapped.
        resources.WriteLevel(level, json);
        prefs.SetInt(GameDefine::CurrentLevel, level);
        auto game = std::make_unique<TestGame>(resources, prefs, db, guide);
        game->RunFor(TestGame::kLoaded);
        return game;
    }
    // The same, resumed from `snapshot`.
    std::unique_ptr<TestGame> Resume(int level, const std::string& json, const LevelHistoryData& snapshot) {
        // The snapshot has to be in the preferences before Play starts the game, since loading is
        // the moment at which a kept play is resumed. The snapshot's level must therefore be the
        // level that is played.
        prefs.SetString(GameController::LevelHistoryStr, snapshot.ToJson());
        return Play(level, json);
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
};

// Sorted, so that two boards compare equal whenever they hold the same values, wherever the tiles
// lie and however often a value occurs.
std::vector<std::int32_t> Values(const std::vector<Card*>& tiles) {
    std::vector<std::int32_t> values;
    for (const Card* c : tiles)
        values.push_back(c->Value);
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

// A tap that merges nothing is worth 30 points. The combo label is checked through its parent
// node, which is what gets hidden and shown.
TEST_F(Session, TheFirstTileOfAFreshPlayScoresThirtyWithNoCombo) {
    auto game = Play(0, LevelJson(0, 3, FortyPlaces()));
    EXPECT_EQ(game->ScoreText(), "0");
    // The first level greets a new player with the tips window; it goes before the first tap.
    auto* tips = dynamic_cast<TipsPanel*>(UIManager::Instance().GetUI(UIPath::TipsPanel));
    ASSERT_NE(tips, nullptr);
    // The window has to be closed and gone before the tap, and closing it takes some frames, hence
    // the wait and the second lookup.
    game->Press(tips->CloseBtn);
    game->RunFor(0.5);
    ASSERT_EQ(UIManager::Instance().GetUI(UIPath::TipsPanel), nullptr);
    Card* first = game->FirstOpen();
    ASSERT_NE(first, nullptr);
    game->Tap(first);
    game->RunFor(0.35);
    EXPECT_EQ(game->ScoreText(), "30") << "the score alone";
    EXPECT_EQ(game->game->Score, 30);
    EXPECT_FALSE(game->game->ComboText.Get()->GetNode()->Parent()->ActiveInHierarchy()) << "no chain yet";
}

TEST_F(Session, AMergePopsTheRaisedTileFloatsItsPointsAndAChainShowsItsComboCount) {
    // Tray 2; two 1s on the board: the second 1 merges into a 2, which chains into a 3.
    auto game = Resume(1, LevelJson(1, 3, {{{-2, 0}, {0, 0}, {2, 0}}}),
                       Snapshot(1, 1, {{0, -2, 0, 1}, {0, 0, 0, 1}, {0, 2, 0, 3}}, {2}));
    game->Tap(game->TileAt(0, -2, 0));
    game->RunFor(0.35);
    game->Tap(game->TileAt(0, 0, 0));
    // The floating labels are children of the tray's parent and not of the tray, so that is where
    // they are looked for.
    Node* area = game->tray->GetNode()->Parent();
    auto floating = [area] {
        std::vector<std::string> texts;
        for (const auto& child : area->Children())
            if (child->Name() == "Points")
                if (const Text* t = child->GetComponent<Text>()) texts.push_back(t->GetText());
        return texts;
    };
    // Frame by frame through both merges: the tiles' largest scale, and every floating label.
    float largest = 0;
    // A label lives for many frames and would be found again in each of them; the set keeps each
    // text once.
    std::set<std::string> floated;
    // Forty-five frames are 0.75 seconds. Stepping one frame at a time matters because the pop and
    // the labels are short-lived and would be missed by looking at the end state alone.
    for (int frame = 0; frame < 45; ++frame) {
        game->RunFor(1.0 / 60);
        for (const auto& ref : game->tray->CardList)
            if (const Card* c = ref.Get()) largest = std::max(largest, c->GetNode()->localScale.x);
        for (const auto& text : floating())
            floated.insert(text);
    }
    EXPECT_GT(largest, 1.1f) << "the raised tile pops";
    EXPECT_EQ(floated, (std::set<std::string>{"+200", "+" + std::to_string(MergeRules::ComboScore(2, 2))}));

    game->RunFor(1.5);
    // The two 1s made a 2, which met the 2 of the tray and made the 3; the 3 on the board was not
    // touched and plays no part.
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(game->tray->CardList.front().Get()->GetNode()->localScale, Vec3::One()) << "and comes back";
    EXPECT_TRUE(floating().empty()) << "the points fade away";
    EXPECT_EQ(game->ScoreText(), std::to_string(game->game->Score));
    const LocalizationText* combo = game->game->ComboText.Get();
    EXPECT_TRUE(combo->GetNode()->Parent()->ActiveInHierarchy());
    // Two merges in a row count as Combo 1: the first merge starts the chain and the count begins
    // with the second.
    EXPECT_EQ(combo->GetNode()->GetComponent<Text>()->GetText(), "Combo 1");
}

TEST_F(Session, APressOnACoveredTileShakesItAndTakesNothing) {
    // Fifteen tiles and one over them; (0, 0) lies under (0.5, 0.5) but for its lower left
    // quarter, where the finger goes.
    Places ground;
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f})
        for (float y : {-1.0f, 0.0f, 1.0f})
            ground.push_back({x, y});
    auto game = Play(1, LevelJson(1, 3, {ground, {{0.5f, 0.5f}}}));
    Card* covered = game->TileAt(0, 0, 0);
    ASSERT_TRUE(covered && covered->IsCover);
    const Vec3 place = covered->GetNode()->LocalPosition();
    const Vec2 at = covered->GetNode()->WorldPosition().XY();
    // One tile's step in world units is measured from the left and the lower neighbour, so the
    // test does not depend on the scale of the canvas.
    const Vec2 right = at - game->TileAt(0, -1, 0)->GetNode()->WorldPosition().XY();
    const Vec2 up = at - game->TileAt(0, 0, -1)->GetNode()->WorldPosition().XY();
    // In tile units the finger lands on (-0.35, -0.35). The covered tile reaches from -0.5 to 0.5
    // on both axes and the upper one from 0 to 1, so the press hits the covered tile and misses
    // its cover.
    game->finger.Tap(at - (right + up) * 0.35f);
    float moved = 0;
    for (int frame = 0; frame < 12; ++frame) {
        game->RunFor(1.0 / 60);
        // The shake swings to both sides, so the distance is taken without its sign and the
        // largest one is kept over 12 frames, or 0.2 seconds.
        moved = std::max(moved, std::fabs(covered->GetNode()->LocalPosition().x - place.x));
    }
    EXPECT_GT(moved, 2.0f) << "a visible shake";
    game->RunFor(0.5);
    EXPECT_EQ(covered->GetNode()->LocalPosition(), place) << "back on its place";
    EXPECT_TRUE(game->TrayValues().empty());
    EXPECT_EQ(covered->State(), CardState::Active);
}

TEST_F(Session, StarMarkersStandAtTheirShareOfTheBarAndTheScoreEarnsStars) {
    auto game = Play(1, LevelJson(1, 2, kRowAndCap, {1000, 2000, 3000, 4000}));
    const GameController& c = *game->game;
    ASSERT_EQ(c.StarList.size(), 3u);
    // The last threshold, 4000, is the full bar and has no marker. The others stand at 0.25, 0.5
    // and 0.75 of it, and the expected x is (0.5 - share) * 666.9: 0.25 gives 166.725, the middle
    // gives 0.
    const float expected[] = {166.725f, 0.0f, -166.725f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.StarList[i]->GetNode()->anchoredPosition.x, expected[i], 1e-3) << i;
        EXPECT_NEAR(c.EmptyStarList[i]->GetNode()->anchoredPosition.x, expected[i], 1e-3) << i;
        EXPECT_FALSE(c.StarList[i]->GetNode()->ActiveSelf());
        EXPECT_TRUE(c.EmptyStarList[i]->GetNode()->ActiveSelf());
    }

    game->game->UpdateScore(2500, 0);
    // The star count follows the score at once, while the markers light up later, as the bar
    // passes them.
    EXPECT_EQ(c.StarCount, 2);
    // The bar follows at 0.8 % of its length a frame: 32 points, so 2500 takes 79 frames.
    game->RunFor(0.5);
    // Half a second is 30 frames, which bring the bar to about 960 of the 2500 points.
    EXPECT_LT(c.SliderSourceScore, 2500);
    game->RunFor(1.0);
    // By now 90 frames have passed. Seventy-nine full steps would be 2528, so equality also shows
    // that the bar stops at the score instead of running past it.
    EXPECT_EQ(c.SliderSourceScore, 2500);
    EXPECT_FLOAT_EQ(c.SliderImage->FillAmount(), 2500.0f / 4000.0f);
    EXPECT_TRUE(c.StarList[0]->GetNode()->ActiveSelf());
    EXPECT_TRUE(c.StarList[1]->GetNode()->ActiveSelf());
    EXPECT_FALSE(c.StarList[2]->GetNode()->ActiveSelf());
}

TEST_F(Session, AScoreExactlyOnAThresholdEarnsThatStar) {
    // Calibrated thresholds are multiples of ten, so landing right on one is an ordinary score.
    auto game = Play(1, LevelJson(1, 2, kRowAndCap, {1000, 2000, 3000, 4000}));
    const GameController& c = *game->game;
    struct Step {
        std::int32_t add, stars;
    };
    // The running scores are 999, 1000, 1999, 2000, 2999 and 3000: one point short of a threshold
    // and then exactly on it, three times over.
    for (const Step& s : {Step{999, 0}, Step{1, 1}, Step{999, 1}, Step{1, 2}, Step{999, 2}, Step{1, 3}}) {
        game->game->UpdateScore(s.add, 0);
        EXPECT_EQ(c.StarCount, s.stars) << "at " << c.Score;
    }
    // The bar stops on 3000 itself and lights the third star there.
    game->RunFor(2.5);
    // Reaching 3000 takes 94 frames at 32 points each, well within the 150 frames of the wait.
    EXPECT_EQ(c.SliderSourceScore, 3000);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(c.StarList[i]->GetNode()->ActiveSelf()) << i;
}

// No prop count is stored in the preferences, so the player owns none of the three.
TEST_F(Session, APropWithNoneOwnedOpensTheShopOnThatPropAndUsesNothing) {
    const LevelHistoryData start = Snapshot(1, 2, {{0, -1, 0, 1}, {0, 2, 0, 2}, {1, 0.5f, 0, 3}}, {5, 3});
    auto game = Resume(1, LevelJson(1, 3, kRowAndCap), start);
    const BoardState board = game->Board();
    struct Case {
        // Pointers to members let one loop body check the button, the shop's icon and the mark of
        // all three props on the same running game.
        ComponentRef<Button> GameController::*button;
        RewardIcon icon;
        NodeRef GameController::*mark;
    };
    for (const Case& c :
         {Case{&GameController::BackPropBtn, RewardIcon::Back, &GameController::BackPropMark},
          Case{&GameController::TipPropBtn, RewardIcon::Tip, &GameController::TipPropMark},
          Case{&GameController::ShufflePropBtn, RewardIcon::Shuffle, &GameController::ShufflePropMark}}) {
        SCOPED_TRACE(static_cast<int>(c.icon));
        EXPECT_TRUE((game->game->*c.mark).Get()->ActiveSelf()) << "none owned shows the mark";
        game->Press(game->game->*c.button);
        game->RunFor(0.5);
        const auto* shop = game->Window<ShopPanel>(UIPath::ShopPanel);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->ShowPropType, c.icon);
        // The shop must be closed before the next press, or the lookup could find the window that
        // the previous prop opened.
        UIManager::Instance().CloseAllUI();
    }
    // The board and the tray are compared after all three presses, so a prop that acted in spite
    // of the empty stock would show up here.
    EXPECT_EQ(game->Board(), board);
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{5, 3}));
}

// Two undos are owned, so it is the missing history and not the stock that stops the prop. Nothing
// has been tapped since the load, which leaves no step to take back, and the shop must stay closed
// as well.
TEST_F(Session, UndoWithAnEmptyHistoryDoesNothingAndSendsNothing) {
    prefs.SetInt(GameDefine::BackPropCount, 2);
    auto game = Play(1, LevelJson(1, 3, FortyPlaces()));
    EXPECT_EQ(game->game->BackPropCountText->GetText(), "2");
    game->Press(game->game->BackPropBtn);
    game->RunFor(0.5);
    EXPECT_EQ(PlayerDataModule::Instance().BackPropCount(), 2);
    EXPECT_FALSE(game->Sent("PropRecallClick"));
    EXPECT_EQ(UIManager::Instance().GetLastOpenUI(), nullptr);
    EXPECT_EQ(game->board->CardCount(), 40);
}

TEST_F(Session, UndoPutsTheTrayBackAndFliesTheTileHomeButKeepsThePoints) {
    prefs.SetInt(GameDefine::BackPropCount, 1);
    // The 3 on top covers the 2 and the 4 beneath it.
    const LevelHistoryData start =
        Snapshot(1, 2, {{0, -1, 0, 1}, {0, 0, 0, 2}, {0, 1, 0, 4}, {0, 2, 0, 6}, {1, 0.5f, 0, 3}}, {5, 3});
    auto game = Resume(1, LevelJson(1, 3, kRowAndCap), start);
    ASSERT_EQ(game->TrayValues(), (std::vector<std::int32_t>{5, 3}));
    Card* three = game->TileAt(1, 0.5f, 0);
    ASSERT_NE(three, nullptr);
    ASSERT_TRUE(game->TileAt(0, 0, 0)->IsCover);

    game->Tap(three);
    game->RunFor(TestGame::kSettled);
    // The tapped 3 joins the 3 of the tray and the pair becomes a 4, which leaves 5 and 4.
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{5, 4}));
    // 30 points for the tap and 200 for the first merge.
    EXPECT_EQ(game->game->Score, 230);
    EXPECT_FALSE(game->TileAt(0, 0, 0)->IsCover);

    game->Press(game->game->BackPropBtn);
    game->RunFor(0.1);
    // The tray is restored at the start of the undo and does not wait for the tile to land; the
    // merged 4 is a 3 again.
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{5, 3}));
    // The tile is looked up again by its place. The earlier pointer belongs to a tile that went
    // into a merge and must not be used any more.
    Card* back = game->TileAt(1, 0.5f, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Value, 3);
    EXPECT_NE(back->State(), CardState::Active) << "not touchable during its flight";
    game->RunFor(0.3);
    EXPECT_EQ(back->State(), CardState::Active);
    // A step of one tile is 120 units, so x = 0.5 lies at 60.
    EXPECT_EQ(back->GetNode()->LocalPosition(), pv::Vec3(60, 0, 0));
    EXPECT_TRUE(game->TileAt(0, 0, 0)->IsCover) << "it covers again what lies beneath";
    // Undo takes back the move but not its reward: the score stays at 230 although the merge is
    // undone.
    EXPECT_EQ(game->game->Score, 230);
    EXPECT_EQ(PlayerDataModule::Instance().BackPropCount(), 0);
    EXPECT_TRUE(game->Sent("PropRecallClick"));
    EXPECT_EQ(game->Events().back(), (AnalyticsManager::SentEvent{"PropRecallClick", "1"}));
}

// Four different values lie in the tray and three more different ones are tapped, so nothing
// merges and the seventh tile fills it. The 20 stays on the board, so the play ends as a loss and
// not as a cleared level.
TEST_F(Session, ReviveAfterALossPutsTheLastThreeTilesBackAndTheTrayOfThreeTapsAgo) {
    const LevelHistoryData start =
        Snapshot(1, 2, {{0, -1, 0, 1}, {0, 2, 0, 2}, {0, 3, 0, 3}, {1, 0.5f, 0, 20}}, {12, 11, 10, 9});
    auto game = Resume(1, LevelJson(1, 3, kRowAndCap), start);
    // Places 3, 2 and -1 are not under the upper tile at 0.5, which covers 0 and 1, so these three
    // tiles can be tapped in any order.
    for (const auto& [x, value] : {std::pair{3.0f, 3}, std::pair{2.0f, 2}, std::pair{-1.0f, 1}}) {
        Card* tile = game->TileAt(0, x, 0);
        ASSERT_NE(tile, nullptr);
        ASSERT_EQ(tile->Value, value);
        game->Tap(tile);
        game->RunFor(TestGame::kSettled);
    }
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{12, 11, 10, 9, 3, 2, 1}));
    EXPECT_EQ(game->game->CurState(), GameState::GameOver);
    const CompletePanel* panel = game->game->CompletePanel.Get();
    EXPECT_EQ(panel->CompleteCount, 1);
    EXPECT_FALSE(panel->IsSuccess);
    EXPECT_EQ(prefs.GetString(GameController::LevelHistoryStr), "") << "an ended level keeps no snapshot";

    game->game->Retrieve();
    // The state is back to Start as soon as Retrieve returns; the half second after it is for the
    // tiles to fly home.
    EXPECT_EQ(game->game->CurState(), GameState::Start);
    game->RunFor(0.5);
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{12, 11, 10, 9}));
    for (const auto& [x, value] : {std::pair{3.0f, 3}, std::pair{2.0f, 2}, std::pair{-1.0f, 1}}) {
        const Card* tile = game->TileAt(0, x, 0);
        ASSERT_NE(tile, nullptr) << x;
        EXPECT_EQ(tile->Value, value);
        EXPECT_EQ(tile->State(), CardState::Active);
    }
    // The revive uses up the three kept steps, so there is nothing left to undo right after it.
    EXPECT_TRUE(game->game->HistoryQueue.empty());
    EXPECT_NE(prefs.GetString(GameController::LevelHistoryStr), "") << "the revived play is kept again";
}

TEST_F(Session, TheHintDigsOutTheLowestTileOfTheWantedValue) {
    prefs.SetInt(GameDefine::TipPropCount, 1);
    // A 3 under a 9 in the bottom layer, an open 3 in the top one.
    const LevelHistoryData start =
        Snapshot(1, 2, {{0, 0, 0, 3}, {0, 3, 0, 8}, {1, 0.5f, 0, 9}}, {7, 6, 5, 4, 3});
    const std::vector<Places> layers = {{{0, 0}, {3, 0}}, {{0.5f, 0}, {2, 0}}};
    auto game = Resume(1, LevelJson(1, 10, layers), start);
    ASSERT_TRUE(game->TileAt(0, 0, 0)->IsCover);
    EXPECT_EQ(game->tray->GetTipPropCardValueList(), (std::vector<std::int32_t>{3, 3, 3, 4, 5, 6, 7}));

    game->Press(game->game->TipPropBtn);
    // The 3 taken from the board merges with the 3 of the tray into a 4, that one with the 4 into
    // a 5, and so on until two 7s make the 8. The two seconds leave time for all five merges.
    game->RunFor(2.0);
    EXPECT_EQ(game->TileAt(0, 0, 0), nullptr) << "the covered 3 was taken";
    // The 9 that lay over the wanted tile stays where it was: the hint reaches beneath it and does
    // not clear the way first.
    EXPECT_NE(game->TileAt(1, 0.5f, 0), nullptr);
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{8}));
    EXPECT_EQ(PlayerDataModule::Instance().TipPropCount(), 0);
    EXPECT_EQ(game->Events().back(), (AnalyticsManager::SentEvent{"PropHintClick", "1"}));
}

TEST_F(Session, AShuffleDealsTheTilesOverThePlacesTheyHold) {
    struct Case {
        const char* name;
        std::vector<Places> layers;
        std::vector<Tile> tiles;
    };
    // The first layout has five places but four tiles, so a deal that used the free place at -1
    // would be noticed. The second holds the value 2 twice and has two layers.
    const Case cases[] = {
        {"one layer",
         {{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
         {{0, -2, 0, 1}, {0, 0, 0, 2}, {0, 2, 0, 3}, {0, 1, 0, 4}}},
        {"two layers",
         {{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}, {{-0.5f, 0}, {1.5f, 0}}},
         {{0, -1, 0, 1}, {0, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 5}, {1, -0.5f, 0, 4}, {1, 1.5f, 0, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stock is filled again for each case, because the shuffle of the case before has used
        // it up.
        prefs.SetInt(GameDefine::ShufflePropCount, 1);
        auto game =
            Resume(1, LevelJson(1, 6, c.layers), Snapshot(1, static_cast<int>(c.layers.size()), c.tiles, {}));
        const BoardState before = game->Board();
        std::vector<std::tuple<int, float, float>> places;
        // The values are left out, because the deal may change which tile lies on which place; the
        // layer and the coordinates must come out the same.
        for (const auto& [layer, x, y, value] : before)
            places.emplace_back(layer, x, y);
        const std::vector<std::int32_t> values = Values(game->BoardTiles());

        // Keyed by the tile itself, as the same tile objects are moved around and not replaced by
        // new ones.
        std::map<const Card*, Vec3> from;
        for (const Card* tile : game->BoardTiles())
            from[tile] = tile->GetNode()->LocalPosition();
        game->Press(game->game->ShufflePropBtn);
        // No frame runs between the press and this check, so the tiles are locked by the press
        // itself and cannot be tapped before they start to move.
        for (const Card* tile : game->BoardTiles())
            EXPECT_EQ(tile->State(), CardState::Shuffle);
        // Half-way the tiles are seen on their way: off their old places and not yet on the new.
        game->RunFor(0.2);
        for (const Card* tile : game->BoardTiles()) {
            const Vec3 now = tile->GetNode()->LocalPosition();
            EXPECT_NE(now, from[tile]);
            // Vec2 already names the new place while the node is still on its way there, at 120
            // units for each tile step. Both checks are made for each tile, whatever place it was
            // dealt.
            EXPECT_NE(now, pv::Vec3(120 * tile->Vec2.X, 120 * tile->Vec2.Y, 0));
        }
        game->RunFor(0.4);
        std::vector<std::tuple<int, float, float>> after;
        for (const auto& [layer, x, y, value] : game->Board())
            after.emplace_back(layer, x, y);
        EXPECT_EQ(after, places) << "every place stays taken, every layer keeps its places";
        EXPECT_EQ(Values(game->BoardTiles()), values) << "the tiles keep their values";
        for (const Card* tile : game->BoardTiles()) {
            EXPECT_EQ(tile->State(), CardState::Active);
            EXPECT_EQ(tile->GetNode()->LocalPosition(), pv::Vec3(120 * tile->Vec2.X, 120 * tile->Vec2.Y, 0));
        }
        EXPECT_EQ(PlayerDataModule::Instance().ShufflePropCount(), 0);
        EXPECT_EQ(game->Events().back(), (AnalyticsManager::SentEvent{"PropShuffleClick", "1"}));
    }
}

TEST_F(Session, PropsWaitWhileAFingerRestsOnATileAndAfterTheLevelEnded) {
    prefs.SetInt(GameDefine::ShufflePropCount, 3);
    auto game = Play(1, LevelJson(1, 3, FortyPlaces()));
    const BoardState board = game->Board();
    // The finger goes down and stays down, which is what IsPointCardDown reports.
    game->finger.Press(game->FirstOpen()->GetNode()->WorldPosition().XY());
    ASSERT_TRUE(game->board->IsPointCardDown);
    // The handler is called directly, because the one finger is resting on the tile and cannot
    // press the button too.
    game->game->OnShufflePropBtnClick();
    game->finger.Release();
    // Releasing ends the touch, and the wait lets the session settle. The second attempt is then
    // refused because the level has ended and not because of the finger.
    game->RunFor(TestGame::kSettled);
    game->game->GameOver(false);
    game->game->OnShufflePropBtnClick();
    game->RunFor(0.5);
    // All three shuffles are still owned, so neither attempt was charged.
    EXPECT_EQ(PlayerDataModule::Instance().ShufflePropCount(), 3);
    EXPECT_FALSE(game->Sent("PropShuffleClick"));
}

TEST_F(Session, AWinAndALossInOneFrameEndTheLevelOnceAsAWin) {
    auto game = Play(4, LevelJson(4, 3, FortyPlaces()));
    // The thresholds are 1000, 2000, 3000 and 4000, so 2100 points are worth two stars.
    game->game->UpdateScore(2100, 0);
    game->game->GameOver(true);
    // No frame runs between the two calls. The first result stands and the second is ignored,
    // which is why the panel has counted a single completion.
    game->game->GameOver(false);
    game->RunFor(0.3);
    const CompletePanel* panel = game->game->CompletePanel.Get();
    EXPECT_EQ(panel->CompleteCount, 1);
    EXPECT_TRUE(panel->IsSuccess);
    EXPECT_EQ(panel->Level, 5) << "a win names the next level";
    EXPECT_EQ(panel->PassLevelStarNum, 2);
    EXPECT_EQ(panel->AddStarNum, 2);
    // The win is already stored: the player has moved on to level 5, and the stars are kept in the
    // record of level 4.
    EXPECT_EQ(PlayerDataModule::Instance().CurrentLevel(), 5);
    ASSERT_NE(PlayerDataModule::Instance().GetLevelData(4), nullptr);
    EXPECT_EQ(PlayerDataModule::Instance().GetLevelData(4)->Star, 2);
}

TEST_F(Session, ARetryDropsTheSnapshotCountsTheRestartAndDealsAfresh) {
    auto game = Resume(1, LevelJson(1, 3, FortyPlaces()), Snapshot(1, 2, {{0, -2, -1.5f, 6}}, {5, 3}, 230));
    ASSERT_EQ(game->game->Score, 230) << "resumed";
    game->game->Retry(1);
    // Checked before any frame runs. If the snapshot were still there, the reload would resume its
    // one tile and its 230 points instead of dealing the full board.
    EXPECT_EQ(prefs.GetString(GameController::LevelHistoryStr), "");
    ASSERT_NE(PlayerDataModule::Instance().GetLevelData(1), nullptr);
    EXPECT_EQ(PlayerDataModule::Instance().GetLevelData(1)->RetryCount, 1);
    // The retry loads the level anew over some frames, so the fresh board is looked at after a
    // wait.
    game->RunFor(2.0);
    EXPECT_EQ(game->board->CardCount(), 40);
    EXPECT_TRUE(game->TrayValues().empty());
    EXPECT_EQ(game->game->Score, 0);
    EXPECT_EQ(game->ScoreText(), "0");
}

// After the win LevelID is already 2, so Retry has to count on the level it is given and not on
// the one the session stands at.
TEST_F(Session, ReplayingAWonLevelCountsTheRestartOnThatLevel) {
    auto game = Play(1, LevelJson(1, 3, FortyPlaces()));
    game->game->GameOver(true);
    ASSERT_EQ(game->game->LevelID, 2) << "a win moves the session on";
    game->game->Retry(1);
    ASSERT_NE(PlayerDataModule::Instance().GetLevelData(1), nullptr);
    EXPECT_EQ(PlayerDataModule::Instance().GetLevelData(1)->RetryCount, 1);
    // Level 2 may have no record at all or one without retries; both mean that nothing was counted
    // there.
    const LevelData* next = PlayerDataModule::Instance().GetLevelData(2);
    EXPECT_TRUE(next == nullptr || next->RetryCount == 0);
    game->RunFor(2.0);
    EXPECT_EQ(game->game->LevelID, 1);
}

TEST_F(Session, ALevelPastTheShippedFilesPlaysTheirFilesInTurnUnderItsOwnNumber) {
    // The files are numbered from 0 without gaps, so the first missing number is also their count.
    std::int32_t shipped = 0;
    while (
        std::filesystem::exists(resources.Path() / "Levels" / ("Level" + std::to_string(shipped) + ".json")))
        ++shipped;
    ASSERT_GT(shipped, 5);
    // Twice round the shipped files and five more: the file of level 5, told apart by its forty tiles.
    const std::int32_t level = 2 * shipped + 5;
    // Play replaces the shipped file of level 5, which the check above guarantees to exist, so the
    // count taken before stays right. Dividing the level by the count leaves 5: with 100 files,
    // level 205 would play file 5.
    auto game = Play(5, LevelJson(5, 3, FortyPlaces()));
    game->game->Load(level);
    game->RunFor(TestGame::kLoaded);
    EXPECT_EQ(game->game->LevelID, level);
    EXPECT_EQ(game->board->CardCount(), 40);

    // Nothing shipped at all: the level is refused and the screen keeps what it had.
    for (std::int32_t i = 0; i < shipped; ++i)
        std::filesystem::remove(resources.Path() / "Levels" / ("Level" + std::to_string(i) + ".json"));
    TestGame empty(resources, prefs, db);
    empty.game->Load(level + 1);
    empty.RunFor(TestGame::kLoaded);
    // This game had loaded nothing before, so what it keeps is an empty board.
    EXPECT_EQ(empty.board->CardCount(), 0);
}

TEST_F(Session, LevelsPastTheShippedFilesAreNormalPlayAndLogNoError) {
    auto game = Play(5, LevelJson(5, 3, FortyPlaces()));
    for (const std::int32_t level : {1000, 1001, 5000}) {
        SCOPED_TRACE(level);
        // A new capture for each level, so that an error is reported under the level that caused
        // it.
        LogCapture log;
        game->game->Load(level);
        game->RunFor(TestGame::kLoaded);
        EXPECT_EQ(game->game->LevelID, level);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    }
}

// The first game lives in a block of its own and is gone, with its windows, before the second one
// starts. A tips window found later can therefore come from the replay alone.
TEST_F(Session, TheTipsWindowGreetsTheFirstLevelOnlyOnItsFirstPlay) {
    {
        auto game = Play(0, LevelJson(0, 3, FortyPlaces()));
        UIBase* tips = UIManager::Instance().GetUI(UIPath::TipsPanel);
        ASSERT_NE(tips, nullptr) << "one second after the load";
        std::vector<TipController*> demo;
        tips->GetNode()->GetComponentsInChildren(demo);
        EXPECT_EQ(demo.size(), 1u) << "the shipped window, with its demo";
    }
    // The player now stands at level 3, so loading level 0 is a replay of an old level and not a
    // first play.
    prefs.SetInt(GameDefine::CurrentLevel, 3);
    TestGame replay(resources, prefs, db);
    replay.game->Load(0);
    replay.RunFor(TestGame::kLoaded);
    EXPECT_TRUE(replay.game->IsOldLevel);
    EXPECT_EQ(UIManager::Instance().GetUI(UIPath::TipsPanel), nullptr);
}

TEST_F(Session, InterstitialsComeEveryFewCompletedLevels) {
    prefs.SetInt(GameDefine::InterstitalAdStep, 3);
    prefs.SetInt(GameDefine::InterstitalAdStartLevel, 1);
    std::vector<std::string> shown;
    // An ad request leaves a log line here, and the sink collects these lines by their beginning.
    // It refers to a local vector and so must be removed before the test ends.
    Log::SetSink([&](LogLevel, std::string_view line) {
        if (line.rfind("AdsWrapper No Ads", 0) == 0) shown.emplace_back(line);
    });
    auto game = Play(2, LevelJson(2, 3, FortyPlaces()));
    std::vector<std::size_t> after;
    for (int i = 0; i < 5; ++i) {
        game->game->ShowInterstitialAd(AdPlacement::Interstitital::Level_Complete);
        // The running total after each completion shows which of the calls brought an ad.
        after.push_back(shown.size());
    }
    game->game->ShowInterstitialAd(AdPlacement::Interstitital::Level_Restart);
    // With a step of 3 the count goes 3, 1, 2, 3, 1 over the five calls, and an ad comes whenever
    // it reaches 3: on the first and on the fourth.
    Log::SetSink({});
    // The step starts at 2, so the first completion of a launch shows one.
    EXPECT_EQ(after, (std::vector<std::size_t>{1, 1, 1, 2, 2}));
    ASSERT_EQ(shown.size(), 3u) << "other placements show at once, without counting";
    EXPECT_EQ(shown.back(), "AdsWrapper No Ads (Level_Restart)");
}

TEST_F(Session, TheGuidedFirstLevelLeadsTheFingerToTheEnd) {
    auto game = Play(0, LevelJson(0, 3, FortyPlaces()), /*guide=*/true);
    GameController& c = *game->game;
    // The guide is a level of its own, numbered -1, before the first regular level.
    EXPECT_EQ(c.LevelID, -1);
    EXPECT_EQ(c.CurState(), GameState::Ready);
    EXPECT_FALSE(c.BottomTools.Get()->ActiveSelf());
    EXPECT_TRUE(c.GuideBg.Get()->ActiveSelf());
    EXPECT_TRUE(c.GuideText1->GetNode()->ActiveSelf());
    EXPECT_EQ(Values(game->BoardTiles()), (std::vector<std::int32_t>{1, 1, 2}));
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{7, 6, 5, 4, 3}));
    EXPECT_TRUE(game->Sent("GuideStep1"));

    // The hand points at the tile to take; after two takes it steps aside for the cascade.
    int taps = 0;
    // Three tiles need three taps; the limit keeps the loop from running on if a tap should take
    // nothing.
    while (!game->BoardTiles().empty() && taps < 3) {
        Card* next = game->board->GetLastCard();
        if (c.GuideHand.Get()->ActiveSelf()) {
            EXPECT_NEAR(c.GuideHand.Get()->WorldPosition().x, next->GetNode()->WorldPosition().x, 1e-3);
        }
        game->Tap(next);
        // Three seconds are enough for the longest cascade: the two 1s make a 2, which together
        // with the last tile starts a chain through the whole tray up to 8.
        game->RunFor(3.0);
        ++taps;
    }
    EXPECT_TRUE(game->BoardTiles().empty());
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{8}));
    EXPECT_TRUE(game->Sent("GuideStep2"));
    EXPECT_TRUE(game->Sent("GuideEnd"));
    EXPECT_FALSE(c.GuideHand.Get()->ActiveSelf());
    EXPECT_TRUE(c.GuideText2->GetNode()->ActiveSelf());
    EXPECT_FALSE(c.GuideText1->GetNode()->ActiveSelf());
    // GameOver is the state of any ended level, won or lost; IsSuccess tells the two apart.
    EXPECT_EQ(c.CurState(), GameState::GameOver);
    EXPECT_TRUE(c.CompletePanel->IsSuccess);
    // A win names the next level, and after -1 that is level 0.
    EXPECT_EQ(c.CompletePanel->Level, 0);
}

// --- difficulty adjustment ------------------------------------------------------------------------

namespace {

// Fixture for the rules that adjust a level to the player. Its levels are written with difficulty
// 7, so a lower number in a loaded level comes from the rules. The log lines that mention a change
// are collected, as they show which decision was taken.
class Difficulty : public Session {
protected:
    void SetUp() override {
        for (int id : {5, 10, 11, 12, 13, 16, 19})
            resources.WriteLevel(id, LevelJson(id, 7, FortyPlaces()));
        Log::SetSink([this](LogLevel, std::string_view line) {
            if (line.find("Alter Level") != std::string_view::npos) lines.emplace_back(line);
        });
    }
    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { Log::SetSink({}); }

    // Loads level `id` as the player's current level, the way the screen does.
    GameLevel LoadLevel(int id) {
        // Each load is a launch of its own: the lines start empty, and the game ends with the
        // function. The events are copied and the level is returned by value because nothing of
        // the game is left afterwards.
        lines.clear();
        prefs.SetInt(GameDefine::CurrentLevel, id);
        TestGame game(resources, prefs, db);
        game.RunFor(0.5);
        events = game.Events();
        return game.game->Level;
    }
    // Results as earlier runs left them: these levels were lost once.
    void FailLevels(std::initializer_list<int> levels) {
        // The records are written without a running game, so the path and the database are set
        // here by hand. Both are released again at the end, in that order, so that the next game
        // can open the database for itself.
        GameDefine::SetPersistentDataPath("/plumvale-test-data");
        DBManager::Instance().SetDatabase(&db);
        for (int level : levels) {
            LevelData record;
            record.Key = level;
            record.FailCount = 1;
            ASSERT_TRUE(DBManager::Instance().SaveLevelData(record));
        }
        DBManager::Instance().CloseDB();
        DBManager::Instance().SetDatabase(nullptr);
    }
    int Delay() const { return prefs.GetInt(GameDefine::LevelDelayCount, 0); }
    // Grades are told from other events by the beginning of their name and joined with their
    // parameter, which may be absent.
    std::vector<std::string> UserLevelEvents() const {
        std::vector<std::string> grades;
        for (const auto& e : events)
            if (e.Name.rfind("UserLevel", 0) == 0) grades.push_back(e.Name + " " + e.Param.value_or(""));
        return grades;
    }

    std::vector<std::string> lines;
    std::vector<AnalyticsManager::SentEvent> events;
};

std::vector<std::int32_t> Stars(int cardCount, int difficult, int id) {
    const auto s = DifficultyRules::StarScore(cardCount, difficult, id);
    return {s.begin(), s.end()};
}

} // namespace

TEST_F(Difficulty, AFailingPlayerHasTheStepPostponedAndPlaysEasierLevelsMeanwhile) {
    // Over the last five levels: two of five lost before level 10, one of five before level 13.
    prefs.SetInt(GameDefine::FailRateLevelCount, 5);
    // Before level 10 the last five levels are 5 to 9, and two of them were lost: 0.4. Before
    // level 13 they are 8 to 12, with one lost: 0.2.
    FailLevels({5, 8});

    GameLevel level = LoadLevel(10);
    EXPECT_EQ(lines, (std::vector<std::string>{"GameController Alter Level Up 5",
                                               "GameController Alter Level Up 5 Delay 0.4",
                                               "GameController 10 Alter Level difficult down to 4 "}));
    // The step is put off by three levels, so it comes up again at 13. No grade is sent until it
    // is taken.
    EXPECT_EQ(Delay(), 3);
    EXPECT_EQ(level.difficult, 4);
    // Forty tiles at four values from level 10 on: the thresholds the lowered level plays with.
    EXPECT_EQ(level.starScore, (std::vector<std::int32_t>{17200, 30200, 41200, 49200}));
    EXPECT_TRUE(UserLevelEvents().empty());

    // Levels 11 and 12 are no checkpoints. The stored delay alone lowers them, which is why a
    // single line is logged.
    for (int id : {11, 12}) {
        level = LoadLevel(id);
        EXPECT_EQ(lines, (std::vector<std::string>{
                             fmt::format("GameController {} Alter Level difficult down to 4 ", id)}));
        EXPECT_EQ(level.difficult, 4);
    }

    level = LoadLevel(13);
    EXPECT_EQ(lines, (std::vector<std::string>{"GameController Alter Level Up 5",
                                               "GameController Alter Level Up 5 Success 0.2",
                                               "GameController 13 Alter Level difficult down to 5 "}));
    // Taking the step clears the delay, yet this level is still lowered by the three levels it had
    // been.
    EXPECT_EQ(Delay(), 0);
    EXPECT_EQ(UserLevelEvents(), (std::vector<std::string>{"UserLevel4 Middle"}));
    EXPECT_EQ(level.difficult, 5) << "lowered with the delay the step took";
}

TEST_F(Difficulty, ATakenStepGradesThePlayerByTheDelayItTook) {
    struct Case {
        int delay;
        std::vector<std::string> events;
        int difficult; // the level as played
    };
    const Case cases[] = {
        {0, {"UserLevel4 Senior"}, 7},
        {3, {"UserLevel4 Middle"}, 5},
        {6, {"UserLevel4 Junior"}, 5},
        {9, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        prefs.SetInt(GameDefine::LevelDelayCount, c.delay);
        // A step due at level 10 and put off by the delay is reached at 10, 13, 16 or 19, which
        // are among the files the fixture writes. No level was lost, so the failure rate is 0 and
        // the step is taken each time.
        const GameLevel level = LoadLevel(10 + c.delay);
        EXPECT_EQ(UserLevelEvents(), c.events);
        EXPECT_EQ(Delay(), 0);
        // Without a delay the level keeps the 7 of its file; with 3, 6 or 9 it is lowered to 5,
        // also where no grade is sent.
        EXPECT_EQ(level.difficult, c.difficult);
        EXPECT_EQ(lines.at(1), "GameController Alter Level Up 5 Success 0");
    }
}

TEST_F(Difficulty, WithoutDelayOrCheckpointTheLevelIsPlayedAsItsFileSays) {
    // Level 5 lies before the first checkpoint and no delay is stored, so the file's own
    // difficulty and thresholds pass through unchanged.
    const GameLevel level = LoadLevel(5);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(level.difficult, 7);
    EXPECT_EQ(level.starScore, (std::vector<std::int32_t>{1000, 2000, 3000, 4000}));
}

TEST_F(Difficulty, LevelTwelveHundredTakesItsStepsStarsAndRecordByThePlayersIndex) {
    // Far past the shipped files the layout is borrowed, but the rules go by the player's index:
    // the first step, postponed up to here, is reached at 1,200 and the old delay lowers the level
    // to five values with the thresholds of level 1,200 (no first-ten discount).
    constexpr int kLevel = 1200;
    // The first step belongs to level 10, so a delay of 1190 makes it due exactly at 1200.
    prefs.SetInt(GameDefine::LevelDelayCount, kLevel - 10);
    prefs.SetInt(GameDefine::CurrentLevel, kLevel);
    // The game is built here and not by LoadLevel, because it has to stay alive to be won further
    // down.
    TestGame game(resources, prefs, db);
    game.RunFor(TestGame::kLoaded);
    ASSERT_EQ(game.game->LevelID, kLevel);
    const GameLevel& level = game.game->Level;
    EXPECT_EQ(level.id, kLevel);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "GameController Alter Level Up 5");
    EXPECT_EQ(lines[2], "GameController 1200 Alter Level difficult down to 5 ");
    EXPECT_EQ(level.difficult, 5);
    // The number of tiles comes from the borrowed layout, so the expected thresholds are worked
    // out from the loaded level and not written down.
    EXPECT_EQ(level.starScore, Stars(level.cardCount, 5, kLevel));

    // Landing exactly on the second threshold earns two stars, which the record must show under
    // 1200 and not under the number of the borrowed file.
    game.game->UpdateScore(level.starScore[1], 0);
    game.game->GameOver(true);
    game.RunFor(0.3);
    const LevelData* record = PlayerDataModule::Instance().GetLevelData(kLevel);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Star, 2);
    EXPECT_EQ(PlayerDataModule::Instance().CurrentLevel(), kLevel + 1);
}

TEST(DifficultyRules, StarThresholdsOfAChangedLevel) {
    struct Case {
        int cardCount, difficult, id;
        std::vector<std::int32_t> expected;
    };
    // Levels 10 and 20 give the same four numbers for 60 tiles and difficulty 5, and levels 5 and
    // 9 give each of them less 6000: 28800 becomes 22800, 79800 becomes 73800.
    for (const Case& c :
         {Case{60, 5, 20, {28800, 49800, 67800, 79800}}, Case{60, 5, 5, {22800, 43800, 61800, 73800}},
          Case{45, 4, 12, {19150, 33450, 45550, 54350}},
          // Level 9 is the last that asks 6000 less, level 10 the first that asks it all.
          Case{60, 5, 9, {22800, 43800, 61800, 73800}}, Case{60, 5, 10, {28800, 49800, 67800, 79800}}}) {
        EXPECT_EQ(Stars(c.cardCount, c.difficult, c.id), c.expected)
            << c.cardCount << " " << c.difficult << " " << c.id;
    }
}

TEST_F(Session, EveryButtonOfTheScreenClicksOnceBeforeItActsAndNotWhenItCannotBePressed) {
    prefs.SetInt(GameDefine::BackPropCount, 0); // an empty prop opens the shop: a sound of its own
    auto game = Play(1, LevelJson(1, 3, FortyPlaces()));
    GameController& screen = *game->game;
    const struct {
        const char* name;
        const ComponentRef<Button>& button;
    } cases[] = {{"menu", screen.MenuBtn},    {"tips", screen.TipsBtn},
                 {"shop", screen.ShopBtn},    {"undo", screen.BackPropBtn},
                 {"hint", screen.TipPropBtn}, {"shuffle", screen.ShufflePropBtn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied right before the press, so that sounds of the load or of closing the previous
        // window are not counted.
        AudioModule::Instance().ClearRecentEffects();
        game->Press(c.button);
        game->RunFor(0.1);
        const auto& sounds = AudioModule::Instance().RecentEffects();
        ASSERT_FALSE(sounds.empty());
        // The click must come first; the window or the action may add sounds of its own after it.
        EXPECT_EQ(sounds.front(), "click");
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "click"), 1);
        // Windows are closed and given time to go, so that the next button is pressed on a free
        // screen.
        UIManager::Instance().CloseAllUI();
        game->RunFor(0.5);
    }
    AudioModule::Instance().ClearRecentEffects();
    // A button that is not interactable must swallow the press completely: no click is heard and
    // no window opens.
    screen.MenuBtn.Get()->SetInteractable(false);
    game->Press(screen.MenuBtn);
    game->RunFor(0.1);
    EXPECT_TRUE(AudioModule::Instance().RecentEffects().empty());
    EXPECT_FALSE(UIManager::Instance().IsOpenDailogOrPanel());
}
