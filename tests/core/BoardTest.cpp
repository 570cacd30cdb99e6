// The board as a player meets it: building, covers, touch and taking tiles.
#include "core/BoardFixture.h"

#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/DataManager.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace pv;
using namespace pv::test;

namespace {

// False also for a tile that has no mask reference, so a covered tile without a mask fails the
// tests that expect one to show.
bool MaskShown(const Card* card) {
    return card->Mask && card->Mask->ActiveSelf();
}

// Counts within the running scene, because the BoardScene constructor clears the list of recent
// effects.
int Played(const std::string& clip) {
    const auto& recent = AudioModule::Instance().RecentEffects();
    return static_cast<int>(std::count(recent.begin(), recent.end(), clip));
}

// A level that does not parse fails the test through EXPECT_TRUE but still returns an empty
// GameLevel, so the caller runs on and may report further failures. The first error logged is the
// one to read.
GameLevel LevelFile(const std::string& name) {
    std::ifstream in(std::string(PV_SOURCE_DIR) + "/assets/Levels/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    auto result = GameLevel::FromJson(text.str());
    EXPECT_TRUE(result) << result.Error;
    return result ? *result.Level : GameLevel{};
}

} // namespace

// Uses Load, not Place or Recover, because those two play the fly-in out and leave no Born tiles
// to look at.
TEST(Board, NothingIsTouchableBeforeTheLayersHaveLanded) {
    BoardScene scene;
    scene.Load(MakeLevel({{{0, 0}, {2, 0}, {4, 0}, {6, 0}}, {{0.5f, -0.5f}, {4.5f, 0.5f}}}, 2));
    scene.RunFor(0.3); // layers made, still flying in
    ASSERT_EQ(scene.BoardTiles().size(), 6u);
    for (const Card* card : scene.BoardTiles())
        EXPECT_EQ(card->State(), CardState::Born);
    // The nearest upper tile is at x 0.5, which is 1.5 tiles away, so nothing covers this one. The
    // first tap can be refused for its Born state but not for a cover.
    Card* open = scene.TileAt(0, 2, 0);
    scene.Tap(open);
    EXPECT_TRUE(scene.TrayValues().empty());

    scene.RunFor(1.0);
    for (const Card* card : scene.BoardTiles())
        EXPECT_EQ(card->State(), CardState::Active);
    scene.Tap(open);
    // The tile joins the tray's list and leaves the board's count at the tap, while it is still
    // moving: 6 - 1 = 5.
    EXPECT_TRUE(scene.InTray(open));
    EXPECT_EQ(open->State(), CardState::MoveToMerge);
    EXPECT_EQ(scene.board->CardCount(), 5);
}

TEST(Board, AHigherLayerCoversWithinHalfATile) {
    struct Case {
        std::vector<Layer> layers;
        bool covered;
    };
    // The limit lies between 0.5 and 1 tile: an offset of 0.5 on both axes covers, while a full
    // tile to the side merely touches. Place numbers the layers by their index here, so layer 0
    // holds the tile under test in each case.
    const Case cases[] = {
        {{{{0, 0}}, {{0.5f, -0.5f}}}, true},
        {{{{0, 0}}, {{3, 3}}, {{0.5f, -0.5f}}}, true}, // two layers up
        {{{{0, 0}}, {{1, 0}}}, false},
        {{{{0, 0}, {0.5f, 0}}}, false}, // the same layer never covers
    };
    for (const auto& c : cases) {
        BoardScene scene;
        scene.Place(c.layers);
        const Card* low = scene.TileAt(0, 0, 0);
        ASSERT_NE(low, nullptr);
        EXPECT_EQ(low->IsCover, c.covered) << c.layers.size() << " layers";
        EXPECT_EQ(MaskShown(low), c.covered);
        // The top layer is never covered.
        EXPECT_FALSE(scene.board->GetLastCard()->IsCover);
    }
}

// Both upper tiles are half a tile from (0, 0) on each axis, so either one alone keeps it covered.
// No RunFor follows the taps: the cover must go when the tile is taken, without waiting for it to
// reach the tray.
TEST(Board, TakingTheLastCoverUncoversAtOnce) {
    BoardScene scene;
    scene.Place({{{0, 0}, {3, 0}}, {{0.5f, 0.5f}, {-0.5f, -0.5f}}});
    Card* low = scene.TileAt(0, 0, 0);
    ASSERT_TRUE(low->IsCover);

    scene.Tap(scene.TileAt(1, 0.5f, 0.5f));
    EXPECT_TRUE(low->IsCover) << "one of two covers taken";
    EXPECT_TRUE(MaskShown(low));

    scene.Tap(scene.TileAt(1, -0.5f, -0.5f));
    EXPECT_FALSE(low->IsCover) << "no tile left above";
    EXPECT_FALSE(MaskShown(low));
    EXPECT_EQ(scene.TrayValues().size(), 2u);
}

// One tile is 120 scene units, so the cover's centre is (60, 60) from the lower tile's centre. The
// tap at (-50, -50) is thus 110 units from the cover on both axes and misses it, which leaves the
// covered tile itself to refuse the finger.
TEST(Board, CoveredTilesIgnoreTheFinger) {
    BoardScene scene;
    scene.Place({{{0, 0}}, {{0.5f, 0.5f}}});
    Card* low = scene.TileAt(0, 0, 0);
    // The lower-left corner of the covered tile sticks out from under its cover.
    scene.finger.Tap(BoardScene::Where(low) + pv::Vec2{-50, -50});
    EXPECT_TRUE(scene.TrayValues().empty());
    EXPECT_EQ(Played("click_tile"), 0);
}

TEST(Board, ReleaseTakesTheTileTheFingerLastEntered) {
    struct Case {
        std::vector<pv::Vec2> path; // tile units; the finger goes down on the first point
        int taken;                  // index into the row of tiles, -1 for none
    };
    const Case cases[] = {
        {{{-2, 0}, {0, 0}}, 1},
        {{{-2, 0}, {0, 0}, {2, 0}}, 2},
        {{{-2, 0}, {0, 0}, {0, 3}}, -1}, // off every tile
        {{{-2, 0}}, 0},
    };
    // A new scene for each path, since a taken tile would be missing from the row in the next
    // case.
    for (const auto& c : cases) {
        BoardScene scene;
        scene.Place({{{-2, 0}, {0, 0}, {2, 0}}});
        const std::vector<Card*> row{scene.TileAt(0, -2, 0), scene.TileAt(0, 0, 0), scene.TileAt(0, 2, 0)};
        // Turns tile units into scene units. For the second path the finger goes down at x = -240,
        // passes 0 and stops at 240, where the tile with index 2 lies.
        scene.finger.Press(c.path.front() * 120.0f);
        for (std::size_t i = 1; i < c.path.size(); ++i)
            scene.finger.MoveTo(c.path[i] * 120.0f);
        // Holds for the path that ends off the tiles too: the press lasts until the release,
        // wherever the finger has gone.
        EXPECT_TRUE(scene.board->IsPointCardDown);
        scene.finger.Release();
        EXPECT_FALSE(scene.board->IsPointCardDown);
        scene.RunFor(0.5);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(scene.InTray(row[static_cast<std::size_t>(k)]), k == c.taken) << "tile " << k;
            // Tiles the finger left on its way must be back at full size, or a passed tile would
            // stay visibly pressed.
            if (k != c.taken) {
                EXPECT_FLOAT_EQ(row[static_cast<std::size_t>(k)]->GetNode()->localScale.x, 1.0f);
            }
        }
    }
}

TEST(Board, PressesDoNothingWithSevenTilesInTheTray) {
    BoardScene scene;
    // Tile data reads x, y, layer, cover flag, value. The board's 2 and 1 and the tray's 9 to 3
    // are all different, so no merge can make room in the tray and spoil the test.
    scene.Recover(MakeSnapshot({{{0, 0, 0, false, 2}, {2, 0, 0, false, 1}}}, {9, 8, 7, 6, 5, 4, 3}),
                  MakeLevel({{{0, 0}, {2, 0}}}));
    Card* tile = scene.TileAt(0, 0, 0);
    // Checked first so that the refusal below comes from the full tray and not from a tile still
    // flying in.
    ASSERT_EQ(tile->State(), CardState::Active);
    scene.Tap(tile);
    scene.RunFor(0.3);
    EXPECT_FALSE(scene.InTray(tile));
    EXPECT_EQ(tile->State(), CardState::Active);
    EXPECT_FALSE(scene.board->IsPointCardDown);
    EXPECT_FLOAT_EQ(tile->GetNode()->localScale.x, 1.0f);
    EXPECT_EQ(Played("click_tile"), 0);
    EXPECT_EQ(scene.TrayValues().size(), 7u);
}

// No frames run between OnGuide and the checks, so the tiles must be Active without a fly-in.
// BoardTiles walks the layers from the bottom up, which makes 2, 1, 1 a check of the order as well
// as of the values.
TEST(Board, TheGuidedLevelDealsTwoOneOneAndIsReadyAtOnce) {
    BoardScene scene;
    const GameLevel guide = LevelFile("Level-1");
    scene.board->OnGuide(guide);
    scene.tray->OnGuide(guide);
    std::vector<std::int32_t> values;
    for (const Card* card : scene.BoardTiles()) {
        values.push_back(card->Value);
        EXPECT_EQ(card->State(), CardState::Active);
    }
    EXPECT_EQ(values, (std::vector<std::int32_t>{2, 1, 1}));
    EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{7, 6, 5, 4, 3}));
}

TEST(Board, AFreshLevelDealsTheValuePool) {
    BoardScene scene;
    const GameLevel level = LevelFile("Level5");
    scene.Load(level);
    scene.RunFor(0.1);
    // Layers fly in from beyond the screen edges.
    ASSERT_NE(scene.board->GetCardGroup(0), nullptr);
    const pv::Vec3 p = scene.board->GetCardGroup(0)->GetNode()->LocalPosition();
    EXPECT_GT(std::max(std::fabs(p.x), std::fabs(p.y)), 800.0f);
    scene.RunFor(1.5);
    // At rest the layer adds no offset of its own, so a tile's place times 120 is its position on
    // the board.
    EXPECT_EQ(scene.board->GetCardGroup(0)->GetNode()->LocalPosition(), pv::Vec3(0, 0, 0));

    std::vector<std::int32_t> dealt;
    for (const Card* card : scene.BoardTiles())
        dealt.push_back(card->Value);
    // The same total, size and offset 0 must give the same pool. ResolveLevel returns an empty
    // optional when there is no solution, so this dereference needs a level file that has one.
    auto pool = *CardController::ResolveLevel(level.cardCount, level.difficult, 0);
    // Sorted on both sides because the pool comes in descending order while the tiles come in
    // place order; the test compares how many there are of each value, not where they lie.
    std::sort(dealt.begin(), dealt.end());
    std::sort(pool.begin(), pool.end());
    EXPECT_EQ(dealt, pool);
}

TEST(Board, ASnapshotRebuildsItsTilesAndADamagedOneStartsFresh) {
    std::vector<std::string> errors;
    // The sink holds a reference to the local error list, so it has to be removed before the test
    // returns.
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    // Six positions, more than the first snapshot's two tiles, so the tile count tells a rebuilt
    // board from a fresh one.
    const GameLevel level = MakeLevel({{{0, 0}, {2, 0}, {4, 0}, {6, 0}}, {{0.5f, 0.5f}, {8, 0}}}, 2);
    {
        BoardScene scene;
        // Only what the snapshot makes the board and tray say counts (a fresh process also hears
        // once that no level database is set up).
        errors.clear();
        // The saved covers are stale on purpose: they are worked out anew.
        scene.Recover(MakeSnapshot({{{2, 0, 0, true, 5}}, {{0.5f, 0.5f, 1, false, 4}}}, {6, 2}), level);
        EXPECT_EQ(scene.BoardTiles().size(), 2u);
        EXPECT_EQ(scene.TileAt(0, 2, 0)->Value, 5);
        EXPECT_FALSE(scene.TileAt(0, 2, 0)->IsCover);
        EXPECT_EQ(scene.TileAt(1, 0.5f, 0.5f)->Value, 4);
        EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{6, 2}));
        // The message is evaluated just on failure, so front() is not called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    {
        BoardScene scene;
        // Dealt values start at 1, so no deal produces this 0. The tray's 6 and 2 look usable but
        // are dropped too: board and tray must both start fresh, or old tray tiles would join a
        // new board.
        scene.Recover(MakeSnapshot({{{2, 0, 0, false, 0}}}, {6, 2}), level);
        EXPECT_EQ(scene.BoardTiles().size(), 6u) << "the level's own positions";
        EXPECT_TRUE(scene.TrayValues().empty());
        // An ASSERT, because the next line reads the first entry.
        ASSERT_EQ(errors.size(), 2u) << "board and tray each say why";
        EXPECT_NE(errors[0].find("snapshot of level 7 not used"), std::string::npos) << errors[0];
    }
    Log::SetSink({});
}

TEST(Board, ATileComingBackIsUntouchableInFlightAndCoversAgainWhenItLands) {
    BoardScene scene;
    scene.Place({{{0, 0}, {3, 0}}, {{0.5f, 0.5f}, {2, 2}}});
    Card* low = scene.TileAt(0, 0, 0);
    scene.Tap(scene.TileAt(1, 0.5f, 0.5f));
    ASSERT_FALSE(low->IsCover);
    // What undo does with a tray tile: place it again, then send it home.
    Card* back = scene.board->CreateCard(scene.tray->GetNode());
    back->Init(1, 9, 0.5f, 0.5f, false);
    scene.board->CardMoveBack(back);
    // Four tiles placed, one taken, one returned: it counts as a board tile from the start of its
    // flight, although it covers nothing until it lands.
    EXPECT_EQ(scene.board->CardCount(), 4);
    EXPECT_EQ(back->State(), CardState::Born);
    scene.RunFor(0.1);
    scene.Tap(back);
    EXPECT_FALSE(scene.InTray(back)) << "still flying";
    EXPECT_FALSE(low->IsCover);

    scene.RunFor(0.2);
    EXPECT_EQ(back->State(), CardState::Active);
    // Local to its layer again, not to the tray node it was created under: 0.5 * 120 = 60 on each
    // axis.
    EXPECT_EQ(back->GetNode()->LocalPosition(), pv::Vec3(60, 60, 0));
    EXPECT_TRUE(low->IsCover);
    EXPECT_TRUE(MaskShown(low));
    // Drawn in the layer's position order, not in the order the tiles joined the list.
    EXPECT_EQ(back->OrderIndex, 0);
    // The returned tile joined after this one, so numbering by joining order would give the two
    // indices the other way round.
    EXPECT_EQ(scene.TileAt(1, 2, 2)->OrderIndex, 1);
    scene.Tap(back);
    EXPECT_TRUE(scene.InTray(back));
}

TEST(Board, TilesShowTheCurrentThemeAndFollowItsChanges) {
    MemoryPreferenceStore store;
    PlayerPrefsUtil::SetStore(&store);
    {
        BoardScene scene;
        auto* data = Node::Create("DataManager")->AddComponent<DataManager>();
        for (int theme : {0, 1})
            for (int v = 1; v <= 3; ++v) {
                const std::string name = "CardIcon/" + std::to_string(theme) + "/" + std::to_string(v);
                // Pushed in value order, so index 0 holds the picture for value 1. With three
                // pictures per theme, value 4 has none.
                data->CardIconDict[theme].push_back(Sprite::Create(name, 1, {64, 64}, {0, 0, 64, 64}));
            }
        scene.Place({{{0, 0}, {2, 0}, {4, 0}, {6, 0}}}); // values 1, 2, 3, 4
        // Gives "none" both for a hidden icon node and for an icon without a sprite.
        const auto picture = [&](float x) -> std::string {
            const Image* icon = scene.TileAt(0, x, 0)->m_Icon.Get();
            return icon->GetNode()->ActiveSelf() && icon->GetSprite() ? icon->GetSprite()->name : "none";
        };
        EXPECT_EQ(picture(2), "CardIcon/0/2");
        EXPECT_EQ(picture(6), "none") << "no picture for 4: the number alone";

        // The pictures are read right after the change with no frame run, so the tiles must update
        // within the call.
        PlayerDataModule::Instance().SetCurrentTheme(1);
        EXPECT_EQ(picture(0), "CardIcon/1/1");
        EXPECT_EQ(picture(4), "CardIcon/1/3");
        scene.Tap(scene.TileAt(0, 4, 0));
        scene.RunFor(0.5);
        EXPECT_EQ(scene.tray->CardList[0].Get()->m_Icon.Get()->GetSprite()->name, "CardIcon/1/3");
        // The player data is shared by the whole process; leaving theme 1 set would carry over
        // into later tests.
        PlayerDataModule::Instance().SetCurrentTheme(0);
    }
    // Destroyed tiles took themselves off the theme event.
    EXPECT_EQ(PlayerDataModule::Instance().SetThemeChange.Count(), 0u);
    // The store is a local of this test, so the pointer to it is cleared before it goes out of
    // scope.
    PlayerPrefsUtil::SetStore(nullptr);
}
