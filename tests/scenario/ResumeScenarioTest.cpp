// A level closed in the middle and started again: the whole game is torn down (engine, stores)
// and made anew over the same data folder, as a player closing the app and opening it later.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"

#include "backends/TempFolder.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// What a player sees of a level: the tiles with their covers, the tray and the score.
struct Seen {
    BoardState board;
    std::vector<bool> covers; // in the order of `board`
    std::vector<std::int32_t> tray;
    std::int32_t score = 0;

    // The defaulted comparison goes member by member, so a single EXPECT_EQ checks tiles, covers,
    // tray and score together, and a field added to this struct joins the check without further
    // work.
    bool operator==(const Seen&) const = default;
};

// Copies everything out by value, so a Seen taken in one launch can still be compared after that
// game has been torn down and another one started.
Seen Look(const TestGame& game) {
    Seen seen;
    seen.board = game.Board();
    // The board state carries no cover flag, so the tile is looked up again by its place. The
    // pointer is used unchecked, which relies on the board not changing between Board() and
    // TileAt.
    for (const auto& [layer, x, y, value] : seen.board)
        seen.covers.push_back(game.TileAt(layer, x, y)->IsCover);
    seen.tray = game.TrayValues();
    seen.score = game.game->Score;
    return seen;
}

class Resume : public ::testing::Test {
protected:
    // One launch of the game over the data folder: the stores are opened, the screen starts and
    // its level has landed; `play` runs; then everything is closed again.
    void Launch(const std::function<void(TestGame&)>& play, std::uint64_t seed = 20261223) {
        // The order of these locals matters: they are destroyed in reverse, so the game goes
        // first, while the preference store and the database it was given by reference still
        // exist.
        auto prefs = SqlitePreferenceStore::Open(data.Path());
        // A fatal assertion returns from Launch alone. The calling test goes on without `play`
        // having run, so values that `play` was to fill in keep their defaults.
        ASSERT_NE(prefs, nullptr);
        SqliteObjectDatabase db;
        TestGame game(resources, *prefs, db, false, seed, data.Path());
        game.RunFor(TestGame::kLoaded);
        play(game);
    }
    // Sets a stored value before a launch, as an earlier run would have left it.
    void Store(const std::function<void(PreferenceStore&)>& write) {
        // The store is opened and closed within this call, so the next launch finds the value
        // through the data folder and not through shared memory.
        auto prefs = SqlitePreferenceStore::Open(data.Path());
        ASSERT_NE(prefs, nullptr);
        write(*prefs);
    }
    // Asks for the open tile anew before each tap, because a take can uncover others, and lets the
    // move settle before the next. Running out of open tiles ends this helper, not the test that
    // called it.
    static void TapOpenTiles(TestGame& game, int taps) {
        for (int i = 0; i < taps; ++i) {
            Card* next = game.FirstOpen();
            ASSERT_NE(next, nullptr);
            game.Tap(next);
            game.RunFor(TestGame::kSettled);
        }
    }

    // These belong to the fixture and not to a launch, so successive launches in a test see the
    // same data. GoogleTest builds a new fixture for each test, so nothing carries over between
    // tests.
    TempFolder data;
    ResourceFolder resources;
};

} // namespace

TEST_F(Resume, ALevelClosedAfterThreeTapsReopensWithTheSameTilesTrayAndScore) {
    Store([](PreferenceStore& p) { p.SetInt(GameDefine::CurrentLevel, 2); });
    Seen before;
    Launch([&](TestGame& game) {
        TapOpenTiles(game, 3);
        // The level must still be running after three takes; a finished one would leave nothing to
        // resume.
        ASSERT_EQ(game.game->CurState(), GameState::Start);
        before = Look(game);
    });
    // Merging happens in the tray, so three takes cost the board three tiles: 27 dealt, 24 left.
    // The check also fails if `play` never ran and `before` stayed empty.
    EXPECT_EQ(before.board.size(), 24u);

    // Another seed deals another board: what comes back is the saved one.
    Launch(
        [&](TestGame& game) {
            EXPECT_EQ(Look(game), before);
            // The label and the slider's starting score are not part of Seen, so their restoring
            // is checked separately.
            EXPECT_EQ(game.ScoreText(), std::to_string(before.score));
            EXPECT_EQ(game.game->SliderSourceScore, before.score);
            EXPECT_TRUE(game.game->HistoryQueue.empty()) << "undo records do not outlive a run";
            // And it plays on from there.
            TapOpenTiles(game, 1);
            // A take scores 30 even without a merge, so a strictly higher score shows that the
            // restored board accepts taps.
            EXPECT_GT(game.game->Score, before.score);
        },
        99);
}

TEST_F(Resume, ALevelClosedRightAfterAShuffleReopensAsBeforeTheShuffle) {
    Store([](PreferenceStore& p) {
        p.SetInt(GameDefine::CurrentLevel, 3);
        p.SetInt(GameDefine::ShufflePropCount, 1);
    });
    Seen before;
    Launch([&](TestGame& game) {
        TapOpenTiles(game, 2);
        before = Look(game);
        game.Press(game.game->ShufflePropBtn);
        // The game is closed half a second after the press with no take in between, so the last
        // settled take is what the next launch has to bring back.
        game.RunFor(0.5);
        // These two checks give the final comparison its meaning: had the shuffle not happened,
        // the reopened board would equal `before` anyway.
        ASSERT_EQ(PlayerDataModule::Instance().ShufflePropCount(), 0) << "the shuffle was used";
        EXPECT_NE(game.Board(), before.board);
    });
    Launch([&](TestGame& game) { EXPECT_EQ(Look(game), before); });
}

TEST_F(Resume, AReplayNeitherResumesNorSavesButItsEndDropsTheSnapshot) {
    const std::vector<Places> layers = FortyPlaces();
    resources.WriteLevel(12, LevelJson(12, 4, layers));
    Store([](PreferenceStore& p) { p.SetInt(GameDefine::CurrentLevel, 12); });
    std::string saved;
    Launch([&](TestGame& game) {
        TapOpenTiles(game, 2);
        // The snapshot of level 12 after two takes. The replay below must leave this exact text in
        // place until it ends.
        saved = PlayerPrefsUtil::GetString(GameController::LevelHistoryStr);
        ASSERT_NE(saved, "");

        // The level browser opens level 3, already passed.
        game.game->Load(3);
        game.RunFor(TestGame::kLoaded);
        EXPECT_TRUE(game.game->IsOldLevel);
        EXPECT_TRUE(game.TrayValues().empty()) << "a replay starts fresh";
        // As many takes as produced the snapshot of level 12, so the unchanged text means that a
        // replay does not save, not that it had no occasion to.
        TapOpenTiles(game, 2);
        EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::LevelHistoryStr), saved) << "and saves nothing";

        // Ends the replay by a direct call, which spares the test from playing level 3 through.
        game.game->GameOver(true);
        EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::LevelHistoryStr), "");
        EXPECT_EQ(PlayerDataModule::Instance().CurrentLevel(), 12) << "a replay does not move the player on";
        ASSERT_NE(PlayerDataModule::Instance().GetLevelData(3), nullptr) << "but its result is kept";
    });
    Launch([&](TestGame& game) {
        // The player is back on level 12, but without the two earlier takes: an empty tray and a
        // zero score tell a fresh deal from a resumed one.
        EXPECT_EQ(game.game->LevelID, 12);
        EXPECT_TRUE(game.TrayValues().empty()) << "the dropped snapshot is gone for good";
        EXPECT_EQ(game.game->Score, 0);
    });
}

TEST_F(Resume, ASnapshotOfAnotherLevelIsIgnoredAndDroppedWhenTheLevelEnds) {
    // A snapshot of level 7 with one tile and a tray of 5, while the player stands on level 3.
    // Resuming it by mistake would show as one tile instead of 28.
    const LevelHistoryData other = Snapshot(7, 4, {{0, 0, 0, 3}}, {5});
    Store([&](PreferenceStore& p) {
        p.SetInt(GameDefine::CurrentLevel, 3);
        p.SetString(GameController::LevelHistoryStr, other.ToJson());
    });
    Launch([&](TestGame& game) {
        EXPECT_EQ(game.board->CardCount(), 28) << "level 3 dealt fresh";
        EXPECT_TRUE(game.TrayValues().empty());
        // Ignoring is not yet dropping: the stored text stays unchanged until the level ends.
        EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::LevelHistoryStr), other.ToJson());
        // The replay test ends its level with true and this one with false; the snapshot is
        // dropped in both cases.
        game.game->GameOver(false);
        EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::LevelHistoryStr), "");
    });
}

TEST_F(Resume, ADamagedSnapshotIsDroppedWithOneLineAndTheLevelStartsFresh) {
    // Level 2 here has three layers of 21 places; the first place of its first layer is (-1, 1.5).
    resources.WriteLevel(2,
                         R"({"id":2,"difficult":3,"cardCount":21,"starScore":[4200,5900,8000,9650],"layers":[
        [[-1,1.5],[0,1.5],[1,1.5],[-1,0.5],[0,0.5],[1,0.5],[-1,-0.5],[0,-0.5],[1,-0.5],[-1,-1.5],[0,-1.5],[1,-1.5]],
        [[-0.5,1],[0.5,1],[-0.5,0],[0.5,0],[-0.5,-1],[0.5,-1]],[[0,1],[0,0],[0,-1]]]})");
    // Fits the level above: three groups for its three layers, and a tile on the listed place (-1,
    // 1.5). The cases below are damaged copies of it.
    const LevelHistoryData good = Snapshot(2, 3, {{0, -1, 1.5f, 2}}, {4}, 300);
    // Works on a copy and serializes it again, so such a case is a readable snapshot with one
    // wrong value, and `good` itself stays intact for the last launch.
    auto with = [&](auto change) {
        LevelHistoryData snapshot = good;
        change(snapshot);
        return snapshot.ToJson();
    };
    const std::string text = good.ToJson();
    // The map runs the cases in order of their names, not as written. Some values are refused for
    // size alone: 1 << 30 is a power of two, and 2147483647 is the largest 32-bit score, which one
    // more take would overflow.
    const std::map<std::string, std::string> cases = {
        {"garbage", "\x01\x02 not a snapshot {"},
        {"truncated", text.substr(0, text.size() - 9)},
        {"groups not matching the layers", with([](auto& d) { d.CardGroupList.pop_back(); })},
        {"a tile off the level's places", with([](auto& d) { d.CardGroupList[0][0].X = 7; })},
        {"a negative tile value", with([](auto& d) { d.CardGroupList[0][0].Value = -4; })},
        {"a huge tile value", with([](auto& d) { d.CardGroupList[0][0].Value = 2000000000; })},
        {"a huge tray value", with([](auto& d) { d.MergeCardValueList = {1 << 30}; })},
        {"a negative score", with([](auto& d) { d.Score = -1; })},
        {"a huge score", with([](auto& d) { d.Score = 2147483647; })},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.first);
        const std::string& stored = entry.second;
        Store([&](PreferenceStore& p) {
            p.SetInt(GameDefine::CurrentLevel, 2);
            p.SetString(GameController::LevelHistoryStr, stored);
        });
        // Made before the launch, because the snapshot is read and refused while the game starts,
        // before `play` gets to look.
        ErrorLines errors;
        Launch([&](TestGame& game) {
            ASSERT_EQ(errors.Lines.size(), 1u) << (errors.Lines.empty() ? "" : errors.Lines.front());
            EXPECT_NE(errors.Lines[0].find("snapshot"), std::string::npos) << errors.Lines[0];
            // All 12 + 6 + 3 places are filled, where the snapshot would have brought back a
            // single tile.
            EXPECT_EQ(game.board->CardCount(), 21) << "dealt fresh";
            EXPECT_TRUE(game.TrayValues().empty());
            EXPECT_EQ(game.game->Score, 0);
            EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::LevelHistoryStr), "") << "dropped";
        });
    }
    // The good one, for contrast, resumes.
    Store([&](PreferenceStore& p) { p.SetString(GameController::LevelHistoryStr, text); });
    // The level number is still 2 from the loop. One tile, a tray of 4 and a score of 300 are the
    // values of `good`, so the refusals above come from the damage and not from a check that
    // refuses everything.
    Launch([&](TestGame& game) {
        EXPECT_EQ(game.board->CardCount(), 1);
        EXPECT_EQ(game.TrayValues(), (std::vector<std::int32_t>{4}));
        EXPECT_EQ(game.game->Score, 300);
    });
}
