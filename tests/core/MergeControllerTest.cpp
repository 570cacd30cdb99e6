// The tray as a player meets it: where tiles land, merges, chains and the end of a level.
#include "core/BoardFixture.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// Every change of the score, in order, while the frames run.
class ScoreLog {
public:
    explicit ScoreLog(BoardScene& scene) : m_scene(scene), m_last(scene.game->Score) {}
    void Run(double seconds) {
        m_scene.Watch(seconds, [this] { Poll(); });
    }
    void Poll() {
        if (m_scene.game->Score == m_last) return;
        deltas.push_back(m_scene.game->Score - m_last);
        m_last = m_scene.game->Score;
    }
    std::vector<std::int32_t> deltas;

private:
    BoardScene& m_scene;
    std::int32_t m_last;
};

// A board row of tiles at (0, 0), (2, 0), (4, 0), ... with these values.
LevelHistoryData Row(const std::vector<std::int32_t>& board, std::vector<std::int32_t> tray) {
    std::vector<CardData> tiles;
    for (std::size_t i = 0; i < board.size(); ++i)
        tiles.emplace_back(2.0f * static_cast<float>(i), 0.0f, 0, false, board[i]);
    return MakeSnapshot({tiles}, std::move(tray));
}

GameLevel RowLevel(std::size_t n) {
    Layer row;
    for (std::size_t i = 0; i < n; ++i)
        row.push_back({2.0f * static_cast<float>(i), 0.0f});
    return MakeLevel({row});
}

} // namespace

TEST(Tray, AnEqualTileGoesRightOfItsPartnerAndMerges) {
    BoardScene scene;
    scene.Recover(Row({3, 1}, {5, 3}), RowLevel(2));
    ScoreLog score(scene);
    scene.Tap(scene.TileAt(0, 0, 0));
    ASSERT_EQ(scene.game->HistoryQueue.size(), 1u);
    const HistoryData& record = scene.game->HistoryQueue.back();
    EXPECT_EQ(record.InsertIndex, 2);
    EXPECT_EQ(record.MergeCardList, (std::vector<std::int32_t>{5, 3, 3}));
    EXPECT_EQ(record.Value, 3);
    EXPECT_FLOAT_EQ(record.X, 0.0f);

    score.Run(0.8);
    EXPECT_EQ(score.deltas, (std::vector<std::int32_t>{30, 200}));
    EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{5, 4}));
    EXPECT_EQ(scene.tray->Combo, 0);
    EXPECT_EQ(scene.tray->TotalCombo, 0);
}

TEST(Tray, TheGuidedCascadeScoresEveryChainedMerge) {
    BoardScene scene;
    GameLevel guide = MakeLevel({{{-1, 0}, {0, 0}, {1, 0}}}, 2);
    scene.board->OnGuide(guide);
    scene.tray->OnGuide(guide);
    ScoreLog score(scene);

    scene.Tap(scene.TileAt(0, 0, 0)); // a 1: no partner yet
    score.Run(0.6);
    scene.Tap(scene.TileAt(0, 1, 0)); // the second 1 pairs up
    score.Run(0.6);
    EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{7, 6, 5, 4, 3, 2}));
    scene.Tap(scene.TileAt(0, -1, 0)); // a 2 sets off 2, 3, 4, 5, 6, 7
    score.Run(2.0);

    EXPECT_EQ(score.deltas, (std::vector<std::int32_t>{30, 30, 200, 30, 200, 800, 1800, 3000, 4400, 6000}));
    EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{8}));
    EXPECT_EQ(scene.tray->TotalCombo, 5);
    EXPECT_EQ(scene.tray->LastComboValue, 0);
    // The board is empty: the level is won.
    EXPECT_EQ(scene.game->CurState(), GameState::GameOver);
    EXPECT_EQ(scene.game->LevelID, 0);
}

TEST(Tray, ATakeDuringAMergeSlideFinishesThatMergeFirst) {
    BoardScene scene;
    scene.Recover(Row({3, 6, 1}, {5, 3}), RowLevel(3));
    ScoreLog score(scene);
    scene.Tap(scene.TileAt(0, 0, 0));
    // The 3 lands after 0.3 s and starts sliding onto its partner for 0.1 s.
    scene.RunFor(0.3);
    score.Poll();
    ASSERT_TRUE(scene.tray->CurRemoveCard.Get() != nullptr) << "the merge slide runs";
    scene.Tap(scene.TileAt(0, 2, 0));
    score.Poll();
    EXPECT_EQ(scene.game->HistoryQueue.back().MergeCardList, (std::vector<std::int32_t>{6, 5, 4}));
    EXPECT_EQ(scene.game->HistoryQueue.back().InsertIndex, 0);
    EXPECT_EQ(score.deltas, (std::vector<std::int32_t>{30, 200}));
    score.Run(0.8);
    EXPECT_EQ(score.deltas, (std::vector<std::int32_t>{30, 200, 30}));
    EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{6, 5, 4}));
}

TEST(Tray, EveryTakenTileScoresHoweverFastThePlayerTaps) {
    BoardScene scene;
    scene.Recover(Row({9, 7, 5}, {}), RowLevel(3));
    scene.Tap(scene.TileAt(0, 0, 0));
    scene.Tap(scene.TileAt(0, 2, 0)); // the 9 is still in the air
    scene.Tap(scene.TileAt(0, 4, 0));
    scene.RunFor(0.8);
    EXPECT_EQ(scene.game->Score, 90);
    EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{9, 7, 5}));
}

TEST(Tray, AFullTrayLosesUnlessTheBoardIsEmpty) {
    struct Case {
        std::vector<std::int32_t> board;
        std::int32_t levelAfter; // a win moves on one level
        int ignored;             // GameOver calls ignored
    };
    const Case cases[] = {
        {{2, 1}, -1, 0}, // seven without neighbours, one tile left on the board: lost
        {{2}, 0, 1},     // the last tile fills the tray: won, and the loss is ignored
    };
    for (const auto& c : cases) {
        int ignored = 0;
        Log::SetSink([&](LogLevel, std::string_view line) {
            ignored += line.find("ignored") != std::string_view::npos &&
                       line.find("GameOver") != std::string_view::npos;
        });
        BoardScene scene;
        scene.Recover(Row(c.board, {9, 8, 7, 6, 5, 4}), RowLevel(c.board.size()));
        scene.Tap(scene.TileAt(0, 0, 0));
        scene.RunFor(0.8);
        Log::SetSink({});
        EXPECT_EQ(scene.TrayValues(), (std::vector<std::int32_t>{9, 8, 7, 6, 5, 4, 2}));
        EXPECT_EQ(scene.game->CurState(), GameState::GameOver);
        EXPECT_EQ(scene.game->LevelID, c.levelAfter);
        EXPECT_EQ(ignored, c.ignored);
    }
}
