// Loads that must never leave the player in front of an empty board: the guided level and its
// retry, levels whose lowered difficulty has no value pool, damaged or missing level files, and
// stored values the game cannot play.
#include "core/GameFixture.h"
#include "core/GameTestLevels.h"

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/CompletePanel.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/MessagePanel.h"
#include "text/LocalizationManager.h"
#include "text/LocalizationText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// GoogleTest builds a new fixture for each test, but a loop inside one test shares these stores
// between its runs and has to clear them itself. Preferences and level files must be written
// before Start, which runs the load.
class LevelLoad : public ::testing::Test {
protected:
    // The game started over the stores as they are; toasts are real, in `language`.
    std::unique_ptr<TestGame> Start(bool guide = false, const char* language = "English",
                                    double seconds = TestGame::kLoaded) {
        auto game = std::make_unique<TestGame>(resources, prefs, db, guide);
        // The toast template, the text table and the language are set before time runs, because
        // the load itself can raise a toast.
        MessagePanel::Register(game->templates, nullptr);
        LocalizationManager::Instance().LoadTable();
        LocalizationManager::Instance().SetLanguage(language);
        game->RunFor(seconds);
        return game;
    }
    // The texts of the toasts on screen.
    static std::vector<std::string> Toasts(TestGame& game) {
        std::vector<MessagePanel*> panels;
        game.engine.Scenes().ActiveScene().Root().GetComponentsInChildren(panels);
        std::vector<std::string> texts;
        for (MessagePanel* panel : panels)
            if (Text* text = panel->MessageText.Get()) texts.push_back(text->GetText());
        return texts;
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
};

// Sorted, so a comparison does not depend on the order of the tiles on the board. Duplicates stay:
// the guided board gives 1, 1, 2.
std::vector<std::int32_t> Values(const std::vector<Card*>& tiles) {
    std::vector<std::int32_t> values;
    for (const Card* c : tiles)
        values.push_back(c->Value);
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

TEST_F(LevelLoad, TheGuidedLevelTakesOnlyTheTileItsHandPointsAt) {
    auto game = Start(/*guide=*/true);
    // The 2 (labelled 4) first would fill the tray: it is not the hinted tile, so nothing happens.
    Card* two = game->OpenTile(2);
    ASSERT_NE(two, nullptr);
    // The hinted tile is the one GetLastCard returns. The order matters: two 1s join into a 2, and
    // the last 2 then chains through 7, 6, 5, 4, 3 up to an 8. With the 2 taken first, the next 1
    // would be a seventh tray value without a partner.
    ASSERT_NE(two, game->board->GetLastCard());
    game->Tap(two);
    game->RunFor(2.0);
    EXPECT_EQ(Values(game->BoardTiles()), (std::vector<std::int32_t>{1, 1, 2}));
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{7, 6, 5, 4, 3}));
    // The other 1 is not the hinted one either.
    for (Card* tile : game->BoardTiles())
        if (tile->Value == 1 && tile != game->board->GetLastCard()) {
            game->Tap(tile);
            game->RunFor(2.0);
        }
    EXPECT_EQ(game->board->CardCount(), 3);

    // Following the hand wins.
    for (int taps = 0; taps < 3 && game->board->CardCount() > 0; ++taps) {
        // The hinted tile is asked for again before each tap, as it changes once one is taken. The
        // limit of three taps ends the loop even if a tap is refused.
        game->Tap(game->board->GetLastCard());
        game->RunFor(3.0);
    }
    EXPECT_EQ(game->game->CurState(), GameState::GameOver);
    // GameOver is the state after a loss as well, so the panel's flag is what tells a win.
    EXPECT_TRUE(game->game->CompletePanel->IsSuccess);
}

TEST_F(LevelLoad, TryAgainAfterLosingTheGuidedLevelDealsItAgain) {
    auto game = Start(/*guide=*/true);
    // One tile is taken before the loss, so board and tray differ from the opening deal. The
    // checks after the retry would otherwise pass on a level that was never dealt again.
    game->Tap(game->board->GetLastCard());
    game->RunFor(3.0);
    game->game->GameOver(false);
    game->RunFor(2.0);
    // The same panel is read again after the second play, where its flag must have changed from
    // false to true.
    CompletePanel& panel = *game->game->CompletePanel.Get();
    ASSERT_FALSE(panel.IsSuccess);

    game->Press(panel.FailRetry);
    game->RunFor(TestGame::kLoaded);
    GameController& c = *game->game;
    EXPECT_EQ(c.LevelID, GameController::GuideLevel);
    EXPECT_EQ(c.CurState(), GameState::Ready);
    EXPECT_EQ(Values(game->BoardTiles()), (std::vector<std::int32_t>{1, 1, 2}));
    EXPECT_EQ(game->TrayValues(), (std::vector<std::int32_t>{7, 6, 5, 4, 3}));
    EXPECT_TRUE(c.GuideText1->GetNode()->ActiveSelf());
    // An active node can still be faded out, so the alpha is checked too.
    EXPECT_FLOAT_EQ(c.GuideText1->Alpha(), 1.0f);
    EXPECT_FALSE(c.TitleText->GetNode()->ActiveSelf()) << "no \"Level 0\"";
    // And it plays to its end again.
    for (int taps = 0; taps < 3 && game->board->CardCount() > 0; ++taps) {
        game->Tap(game->board->GetLastCard());
        game->RunFor(3.0);
    }
    EXPECT_EQ(c.CurState(), GameState::GameOver);
    EXPECT_TRUE(panel.IsSuccess);
}

TEST_F(LevelLoad, ALoweredDifficultyWithoutAValuePoolBuildsTheLevelAtItsOwnDifficulty) {
    // Level 22 with a delay of 12 is lowered to 5 values; 72 tiles have no pool of 5 values.
    Places places;
    // Nine columns by eight rows give 72 distinct places, x from -4 to 4 and y from -3.5 to 3.5.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 8; ++y)
            places.push_back({static_cast<float>(x) - 4, static_cast<float>(y) - 3.5f});
    resources.WriteLevel(22, LevelJson(22, 6, {places}, {11, 22, 33, 44}));
    prefs.SetInt(GameDefine::CurrentLevel, 22);
    prefs.SetInt(GameDefine::LevelDelayCount, 12);
    // Created before Start, because the line to be caught is logged during the load.
    ErrorLines errors;
    auto game = Start();
    EXPECT_EQ(game->board->CardCount(), 72);
    // 6 is the file's own difficulty, not the lowered 5. The unusual star scores show that the
    // rest of the level also came from this file.
    EXPECT_EQ(game->game->Level.difficult, 6);
    EXPECT_EQ(game->game->Level.starScore, (std::vector<std::int32_t>{11, 22, 33, 44}));
    // An ASSERT, since the next check reads the first line.
    ASSERT_EQ(errors.Lines.size(), 1u) << errors.Lines.front();
    EXPECT_NE(errors.Lines[0].find("its own 6"), std::string::npos) << errors.Lines[0];
}

TEST_F(LevelLoad, AnUnreadableLevelKeepsTheSnapshotTellsThePlayerAndOffersTheNextLevel) {
    struct Case {
        const char* name;
        const char* language;
        std::string file; // empty: the file is gone
        const char* expectedLine;
        const char* expectedToast;
    };
    Places huge;
    // A grid 300 wide with no place used twice, so the number of places is the reason for refusal,
    // not duplicates.
    for (int i = 0; i < 70000; ++i)
        huge.push_back({static_cast<float>(i % 300), static_cast<float>(i / 300)});
    // Toasts count levels from one and logs use the stored number: stored level 3 is "Level 4" to
    // the player, and the level offered instead, 4, is "level 5".
    const Case cases[] = {
        {"not JSON", "English", "{\"id\": 3, \"layers\": [[[0, 0]", "level 3 not loaded",
         "Level 4 could not be opened, so here is level 5."},
        {"missing", "Chinese", "", "no file Levels/Level3", "第4关无法打开，先来玩第5关吧。"},
        {"too large", "English", LevelJson(3, 6, {huge}), "more than", "Level 4 could not be opened"},
    };
    // The snapshot the player left on level 3.
    const std::string saved = Snapshot(3, 3, {{0, -1.5f, 0.5f, 2}}, {4}, 300).ToJson();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::CurrentLevel, 3);
        prefs.SetString(GameController::LevelHistoryStr, saved);
        const auto file = resources.Path() / "Levels" / "Level3.json";
        // Removing a file that does not exist is no error. Clearing it first keeps the previous
        // case's file out of this one, and the missing case simply writes nothing back.
        std::filesystem::remove(file);
        if (!c.file.empty()) resources.WriteLevel(3, c.file);
        ErrorLines errors;
        // A toast stands for 1.4 s after the load at 0.3 s.
        auto game = Start(false, c.language, 1.0);
        const auto toasts = Toasts(*game);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_NE(toasts[0].find(c.expectedToast), std::string::npos) << toasts[0];
        game->RunFor(1.0);

        // Level 4 is now being played, yet it must not have stored its own position over the one
        // from level 3.
        EXPECT_EQ(PlayerPrefsUtil::GetString(GameController::LevelHistoryStr), saved) << "left as it was";
        EXPECT_EQ(game->game->LevelID, 4) << "the next level is on";
        EXPECT_EQ(game->game->CurState(), GameState::Start);
        EXPECT_GT(game->board->CardCount(), 0);
        // LevelID is the level on the board and CurrentLevel the stored progress. Only the first
        // has moved on to 4.
        EXPECT_EQ(PlayerDataModule::Instance().CurrentLevel(), 3) << "progress is not moved";
        EXPECT_TRUE(std::any_of(errors.Lines.begin(), errors.Lines.end(), [&](const std::string& l) {
            return l.find(c.expectedLine) != std::string::npos;
        })) << c.expectedLine;
    }
}

TEST_F(LevelLoad, AStoredLevelTheGameCannotPlayIsReadAsTheNearestPlayableOneWithOneLine) {
    struct Case {
        int stored;
        int played;
    };
    // Values are clamped to the nearer end of the range: -7 becomes 0 and the largest int becomes
    // MaxLevel.
    const Case cases[] = {{-7, 0}, {std::numeric_limits<int>::max(), PlayerDataModule::MaxLevel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs.DeleteAll();
        prefs.SetInt(GameDefine::CurrentLevel, c.stored);
        ErrorLines errors;
        auto game = Start();
        EXPECT_EQ(game->game->LevelID, c.played);
        EXPECT_GT(game->board->CardCount(), 0);
        EXPECT_FALSE(game->game->IsOldLevel);
        // Only lines naming CurrentLevel are counted, and exactly one is wanted however often the
        // value is read.
        EXPECT_EQ(
            std::count_if(errors.Lines.begin(), errors.Lines.end(),
                          [](const std::string& l) { return l.find("CurrentLevel") != std::string::npos; }),
            1);

        // Winning it moves the player on without wrapping round.
        game->game->GameOver(true);
        // A win moves 0 to 1, while MaxLevel stays where it is. Adding one to the unclamped
        // largest int would overflow.
        EXPECT_EQ(PlayerDataModule::Instance().CurrentLevel(),
                  std::min(c.played + 1, PlayerDataModule::MaxLevel));
    }
}
