// A seeded level played from its fresh deal to the end by a bot that always takes the first
// open tile, checking the board's covers and the tray's order after every move.
#include "core/BoardFixture.h"

#include "core/CoverMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

GameLevel LevelFile(const std::string& name) {
    std::ifstream in(std::string(PV_SOURCE_DIR) + "/assets/Levels/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    auto result = GameLevel::FromJson(text.str());
    EXPECT_TRUE(result) << name << ": " << result.Error;
    return result ? *result.Level : GameLevel{};
}

// The cover rule worked out directly, tile against tile, as an independent witness of the
// board's own index.
bool CoveredByHand(const CardController& board, const Card& tile) {
    for (std::size_t g = static_cast<std::size_t>(tile.GroupIndex) + 1; g < board.CardGroupList.size(); ++g)
        for (const auto& ref : board.CardGroupList[g].Get()->GetCardList()) {
            const Card* above = ref.Get();
            if (above && above->State() != CardState::MoveToMerge &&
                CoverMap::Overlaps(tile.Vec2, above->Vec2))
                return true;
        }
    return false;
}

Card* FirstOpen(const BoardScene& scene) {
    for (Card* card : scene.BoardTiles())
        if (card->State() == CardState::Active && !card->IsCover) return card;
    return nullptr;
}

struct Outcome {
    std::vector<std::int32_t> taken; // values in the order the bot took them
    std::vector<std::int32_t> tray;
    std::int32_t score = 0;
    int boardLeft = 0;
    std::int32_t levelAfter = 0;
};

Outcome Play(const std::string& levelName, std::uint64_t seed) {
    BoardScene scene(seed);
    const GameLevel level = LevelFile(levelName);
    scene.Load(level);
    scene.RunFor(2.0);
    EXPECT_EQ(scene.board->CardCount(), level.cardCount);

    Outcome out;
    while (scene.game->CurState() != GameState::GameOver) {
        for (const Card* card : scene.BoardTiles())
            EXPECT_EQ(card->IsCover, CoveredByHand(*scene.board, *card))
                << "tile at " << card->Vec2.X << ", " << card->Vec2.Y << " of layer " << card->GroupIndex;
        Card* next = FirstOpen(scene);
        if (!next) {
            ADD_FAILURE() << "a board with tiles always has an open one";
            break;
        }
        out.taken.push_back(next->Value);
        scene.Tap(next);
        scene.RunFor(1.0); // the flight, every merge of the chain and the settling

        const std::vector<std::int32_t> tray = scene.TrayValues();
        EXPECT_LE(tray.size(), 7u);
        for (std::size_t i = 1; i < tray.size(); ++i)
            EXPECT_GT(tray[i - 1], tray[i]) << "a settled tray is strictly descending";
        if (out.taken.size() > static_cast<std::size_t>(level.cardCount)) break;
    }
    out.tray = scene.TrayValues();
    out.score = scene.game->Score;
    out.boardLeft = scene.board->CardCount();
    out.levelAfter = scene.game->LevelID;
    return out;
}

} // namespace

TEST(FreshLevelScenario, TheFirstOpenTileBotPlaysALevelToItsEnd) {
    for (const char* name : {"Level0", "Level3", "Level6"}) {
        SCOPED_TRACE(name);
        const Outcome first = Play(name, 11);
        const bool won = first.boardLeft == 0;
        if (won) {
            EXPECT_EQ(first.levelAfter, 0);
        } else {
            EXPECT_EQ(first.tray.size(), 7u) << "a level is only lost on a full tray";
            EXPECT_EQ(first.levelAfter, -1);
        }
        // Every take scores 30 and every merge at least 200; merges are what left the tray.
        const auto taps = static_cast<std::int32_t>(first.taken.size());
        const auto merges = taps - static_cast<std::int32_t>(first.tray.size());
        EXPECT_GE(first.score, 30 * taps + 200 * merges);

        // The same seed deals and plays the same game.
        const Outcome again = Play(name, 11);
        EXPECT_EQ(again.taken, first.taken);
        EXPECT_EQ(again.tray, first.tray);
        EXPECT_EQ(again.score, first.score);
    }
}
