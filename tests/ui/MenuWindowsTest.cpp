// The settings window, the theme window, the level browser and the consent dialog, as a player
// meets them on the game screen: opened through the window manager, used through their buttons.

#include "audio/AudioModule.h"
#include "audio/SettingModule.h"
#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "core/GameFixture.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "engine/ui/Image.h"
#include "services/GDPRConsent.h"
#include "ui/CircularScrollRect.h"
#include "ui/ExploreChildItem.h"
#include "ui/ExplorePanel.h"
#include "ui/GDPRDialog.h"
#include "ui/SettingPanel.h"
#include "ui/ThemeChildItem.h"
#include "ui/ThemePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// Runs a whole game over in-memory stores. The stores are declared before the game, so they
// outlive it, and what one game saved is there for the next one started in the same test.
class MenuWindows : public ::testing::Test {
protected:
    // The level is stored before the game is built, so that the game finds it on loading. Each
    // call overwrites the stored level, with 0 by default.
    void Start(int level = 0) {
        prefs.SetInt(GameDefine::CurrentLevel, level);
        game = std::make_unique<TestGame>(resources, prefs, db);
        game->RunFor(TestGame::kLoaded);
    }
    // Opens a window and lets 0.6 s pass before looking it up, so its entrance has had time to
    // play. Returns null when the manager has no window at that path, hence the ASSERT_NE after
    // many of the calls.
    template <class T> T* Open(const char* path) {
        UIManager::Instance().ShowUI(path);
        game->RunFor(0.6);
        UIBase* window = UIManager::Instance().GetUI(path);
        return window ? window->GetNode()->GetComponent<T>() : nullptr;
    }
    // Taps the middle of the node through the scripted finger instead of calling a handler, so the
    // press takes the same way as a player's. The 0.1 s that follows counts towards any timing a
    // test measures.
    void Press(Node* node) {
        game->finger.Tap(node->LocalToWorld(node->LocalRect().Center()));
        game->RunFor(0.1);
    }
    // Keeps only the "click" entries, so window sounds do not disturb the counts. Tests that count
    // clicks call ClearRecentEffects just before the press.
    std::vector<std::string> Clicks() const {
        std::vector<std::string> clicks;
        for (const auto& e : AudioModule::Instance().RecentEffects())
            if (e == "click") clicks.push_back(e);
        return clicks;
    }
    // Looks at the whole chain of parents: an image that is active itself but sits under an
    // inactive node counts as hidden.
    static bool Shown(const ComponentRef<Image>& image) {
        return image.Get()->GetNode()->ActiveInHierarchy();
    }

    ResourceFolder resources;
    MemoryPreferenceStore prefs;
    MemoryObjectDatabase db;
    std::unique_ptr<TestGame> game;
};

TEST_F(MenuWindows, TheMenuButtonOpensTheSettingsWindowShowingBothSwitches) {
    // Only the music state is stored. The sound state is left unset, and the window is expected to
    // show it as on.
    prefs.SetString(GameDefine::AudioMusicState, "0");
    Start(3);
    game->Press(game->game->MenuBtn);
    game->RunFor(0.6);
    UIBase* window = UIManager::Instance().GetUI(UIPath::SettingPanel);
    ASSERT_NE(window, nullptr);
    auto* panel = window->GetNode()->GetComponent<SettingPanel>();
    // Each switch is a pair of images of which one is visible, so both halves are checked.
    EXPECT_FALSE(Shown(panel->BGMOn));
    EXPECT_TRUE(Shown(panel->BGMNoOn));
    EXPECT_TRUE(Shown(panel->AudioEffectOn));
    EXPECT_FALSE(Shown(panel->AudioEffectNoOn));
    EXPECT_TRUE(game->Sent("ShowSettingPanel"));
}

// Each switch flips, redraws, is stored; the sound switch clicks only once sound is back on.
TEST_F(MenuWindows, SwitchesFlipRedrawStoreAndClickInTheirOrder) {
    struct Case {
        const char* name;
        bool music;
        const char* effectPref;
        const char* musicPref;
        // The state before the press; every expectation below is either this value or its
        // opposite.
        bool before;
        std::size_t clicks;
    };
    // The sound switch changes its state before it clicks, so switching off silences its own
    // click. The music switch clicks either way, because sound effects are on in both of its
    // cases.
    const Case cases[] = {
        {"sound on -> off is silent", false, "1", "1", true, 0},
        {"sound off -> on clicks", false, "0", "1", false, 1},
        {"music on -> off clicks first", true, "1", "1", true, 1},
        {"music off -> on clicks", true, "1", "0", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.SetString(GameDefine::AudioEffectState, c.effectPref);
        prefs.SetString(GameDefine::AudioMusicState, c.musicPref);
        // The settings module is a singleton and could carry the last case's states over.
        // Destroying it makes the next use start from the preferences just written.
        if (SettingModule::CheckInstance()) SettingModule::Instance().Destroy();
        Start();
        auto* panel = Open<SettingPanel>(UIPath::SettingPanel);
        ASSERT_NE(panel, nullptr);
        // Cleared after the window has opened, so that only the sounds of the press are counted.
        AudioModule::Instance().ClearRecentEffects();
        Press((c.music ? panel->MusicBtn : panel->SoundBtn).Get()->GetNode());
        SettingModule& settings = SettingModule::Instance();
        const bool now = c.music ? settings.AudioMusicState() : settings.AudioEffectState();
        EXPECT_EQ(now, !c.before);
        EXPECT_EQ(Shown(c.music ? panel->BGMOn : panel->AudioEffectOn), !c.before);
        EXPECT_EQ(Shown(c.music ? panel->BGMNoOn : panel->AudioEffectNoOn), c.before);
        // The empty default differs from both "0" and "1", so a switch that stored nothing fails
        // here.
        EXPECT_EQ(prefs.GetString(c.music ? GameDefine::AudioMusicState : GameDefine::AudioEffectState, ""),
                  c.before ? "0" : "1");
        EXPECT_EQ(Clicks().size(), c.clicks);
        EXPECT_TRUE(game->Sent(c.music ? "MusicButtonClick" : "AudioButtonClick"));
        game.reset();
    }
}

// Theme and Levels replace the settings window; Close only closes it.
TEST_F(MenuWindows, SettingsButtonsOpenTheirWindowInsteadOfTheSettings) {
    struct Case {
        // A pointer to member, because every pass opens a new panel and the button has to be
        // looked up in that one.
        ComponentRef<Button> SettingPanel::*button;
        const char* opens;
        const char* event;
    };
    // The close button opens nothing and has no event to look for, so its two nulls skip the
    // second half of the loop body.
    const Case cases[] = {{&SettingPanel::ThemeBtn, UIPath::ThemePanel, "ThemeButtonClick"},
                          {&SettingPanel::ExploreBtn, UIPath::ExplorePanel, "LevelsButtonClick"},
                          {&SettingPanel::CloseBtn, nullptr, nullptr}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens ? c.opens : "close");
        auto* panel = Open<SettingPanel>(UIPath::SettingPanel);
        ASSERT_NE(panel, nullptr);
        Press((panel->*c.button).Get()->GetNode());
        game->RunFor(0.6);
        EXPECT_EQ(UIManager::Instance().GetUI(UIPath::SettingPanel), nullptr);
        if (c.opens) {
            EXPECT_NE(UIManager::Instance().GetUI(c.opens), nullptr);
            EXPECT_TRUE(game->Sent(c.event));
            // Closes the opened window so that the next pass starts from the bare game screen
            // again.
            UIManager::Instance().CloseUI(c.opens);
            game->RunFor(0.6);
        }
    }
}

TEST_F(MenuWindows, RestartAsksForTheRestartInterstitialAndDealsTheLevelAgain) {
    Start(3);
    game->Tap(game->FirstOpen());
    game->RunFor(TestGame::kSettled);
    // The tray must hold something before the restart, or finding it empty afterwards would prove
    // nothing.
    ASSERT_FALSE(game->TrayValues().empty());
    auto* panel = Open<SettingPanel>(UIPath::SettingPanel);
    // Drops the events sent so far, so the one found below comes from the retry press.
    AnalyticsManager::Instance().ClearRecentEvents();
    Press(panel->RetryBtn.Get()->GetNode());
    game->RunFor(TestGame::kLoaded);
    EXPECT_EQ(game->game->LevelID, 3);
    EXPECT_TRUE(game->TrayValues().empty());
    EXPECT_TRUE(game->Sent("RetryButtonClick"));
    EXPECT_EQ(UIManager::Instance().GetUI(UIPath::SettingPanel), nullptr);
}

TEST_F(MenuWindows, BackgroundPickMovesTheFrameAndBeyondTheLastCellOnlyClicks) {
    Start();
    auto* panel = Open<ThemePanel>(UIPath::ThemePanel);
    ASSERT_NE(panel, nullptr);
    // The frame is one node that moves from cell to cell, so its parent tells which background is
    // marked.
    Node* frame = panel->SelectFrame.Get()->GetNode();
    EXPECT_EQ(frame->Parent(), panel->BackgroundThememItemList[1].Get())
        << "a fresh player's background is 1";

    Press(panel->BackgroundThememItemList[2].Get());
    EXPECT_EQ(PlayerDataModule::Instance().BackgroundTheme(), 2);
    EXPECT_EQ(prefs.GetInt(GameDefine::BackgroundTheme, -1), 2);
    EXPECT_EQ(frame->Parent(), panel->BackgroundThememItemList[2].Get());
    EXPECT_TRUE(game->Sent("SelectSkinButtonClick"));

    // The first index past the cells, one further out and a negative one. There is no cell to
    // press for these, so the method is called directly. Each still makes one click, while the
    // choice and the frame stay at 2.
    for (int beyond : {ThemePanel::kBackgroundCells, ThemePanel::kBackgroundCells + 5, -1}) {
        SCOPED_TRACE(beyond);
        AudioModule::Instance().ClearRecentEffects();
        panel->SelectBackGroundTheme(beyond);
        EXPECT_EQ(Clicks().size(), 1u);
        EXPECT_EQ(PlayerDataModule::Instance().BackgroundTheme(), 2);
        EXPECT_EQ(frame->Parent(), panel->BackgroundThememItemList[2].Get());
    }
}

TEST_F(MenuWindows, AStoredBackgroundWithoutACellLeavesTheFrameWhereTheTemplatePutIt) {
    prefs.SetInt(GameDefine::BackgroundTheme, ThemePanel::kBackgroundCells + 3);
    Start();
    auto* panel = Open<ThemePanel>(UIPath::ThemePanel);
    ASSERT_NE(panel, nullptr);
    // Cell 0 is where the template holds the frame. A fallback to a fresh player's background
    // would have put it on cell 1.
    EXPECT_EQ(panel->SelectFrame.Get()->GetNode()->Parent(), panel->BackgroundThememItemList[0].Get());
}

TEST_F(MenuWindows, TileSetCellsComeOnePerFrameAndAPickMovesTheMarkInEveryCell) {
    Start();
    auto* panel = Open<ThemePanel>(UIPath::ThemePanel);
    ASSERT_NE(panel, nullptr);
    Press(panel->ThemeBtn.Get()->GetNode());
    // The cells arrive one a frame, so the list needs this time to fill before it is counted.
    game->RunFor(0.5);
    Node* parent = panel->ThemeParent.Get();
    std::vector<ThemeChildItem*> cells;
    for (const auto& child : parent->Children())
        if (auto* item = child->GetComponent<ThemeChildItem>()) cells.push_back(item);
    // An ASSERT, because the picks below index into this vector up to 5.
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(DataManager::kThemeCount));
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i]->themeId, static_cast<int>(i));

    // Checks every cell after each pick, so a mark left behind on the previous cell fails as
    // surely as one missing on the new cell.
    for (int pick : {3, 0, 5}) {
        SCOPED_TRACE(pick);
        AudioModule::Instance().ClearRecentEffects();
        Press(cells[static_cast<std::size_t>(pick)]->GetNode());
        EXPECT_EQ(PlayerDataModule::Instance().CurrentTheme(), pick);
        for (const ThemeChildItem* cell : cells)
            EXPECT_EQ(cell->LevelSelect.Get()->GetNode()->ActiveSelf(), cell->themeId == pick)
                << cell->themeId;
        EXPECT_TRUE(Clicks().empty()) << "a tile-set pick makes no click of its own";
    }
    EXPECT_EQ(prefs.GetInt(GameDefine::CurrentTheme, -1), 5);
}

TEST_F(MenuWindows, TheFirstTileSetCellIsCountedBeforeTheOthersExist) {
    Start();
    UIManager::Instance().ShowUI(UIPath::ThemePanel);
    // Takes the panel straight after ShowUI, without Open, whose 0.6 s would let the cells appear
    // before the first count.
    auto* panel = UIManager::Instance().GetUI(UIPath::ThemePanel)->GetNode()->GetComponent<ThemePanel>();
    std::vector<std::size_t> counts;
    for (int frame = 0; frame < 4; ++frame) {
        game->engine.Tick(TestGame::kFrame);
        counts.push_back(panel->ThemeParent.Get()->ChildCount());
    }
    // The first frame sets the first cell up and, at its end, adds the second; then one a frame.
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 3, 4, 5}));
}

// Playable and locked cells, and the stars of playable ones from the player's records.
TEST_F(MenuWindows, LevelCellsShowTheirLevelLockAndStars) {
    Start(2);
    // The records are saved before the browser opens, so they are in place when its cells are
    // filled.
    PlayerDataModule::Instance().SaveLevelData(0, 2, 500);
    PlayerDataModule::Instance().SaveLevelData(1, 3, 900);
    PlayerDataModule::Instance().SaveLevelData(5, 3, 900); // a record above the current level
    auto* panel = Open<ExplorePanel>(UIPath::ExplorePanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurLevel, 2);
    EXPECT_EQ(panel->TotalStarNum.Get()->GetText(),
              std::to_string(PlayerDataModule::Instance().TotalStarNum()));

    struct Case {
        int index;
        const char* text;
        bool playable;
        // Left empty for locked cells, whose stars are then not checked.
        std::vector<bool> stars;
    };
    const std::vector<Case> cases = {
        {0, "1", true, {true, true, false}},
        {1, "2", true, {true, true, true}},
        {2, "3", true, {false, false, false}},
        {3, "4", false, {}},
        {5, "6", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Cell nodes are named after their index from 0, while the text on them counts from 1: the
        // node "3" reads "4".
        Node* cell = panel->LoopScrollRect.Get()->Content()->Find(std::to_string(c.index));
        ASSERT_NE(cell, nullptr);
        auto* item = cell->GetComponent<ExploreChildItem>();
        EXPECT_EQ(item->Level, c.index);
        EXPECT_EQ(item->LevelText.Get()->GetText(), c.text);
        // IsLock is true for a playable cell. LockParent and LockSprite likewise go with playable
        // cells, and the NoLock pair with locked ones; keep this in mind when changing either
        // side.
        EXPECT_EQ(item->IsLock, c.playable);
        EXPECT_EQ(item->LockParent.Get()->ActiveSelf(), c.playable);
        EXPECT_EQ(item->NoLockParent.Get()->ActiveSelf(), !c.playable);
        EXPECT_EQ(item->Background.Get()->GetSprite(), c.playable ? item->LockSprite : item->NoLockSprite);
        for (std::size_t k = 0; k < c.stars.size(); ++k)
            EXPECT_EQ(item->StarList[k].Get()->ActiveSelf(), c.stars[k]) << "star " << k + 1;
    }
}

TEST_F(MenuWindows, ALockedCellOnlyClicksAndAPassedOneIsPlayedAgain) {
    Start(2);
    game->Tap(game->FirstOpen());
    game->RunFor(TestGame::kSettled);
    // Tiles in the tray show that a level is in progress. The locked cell must leave them there
    // and the passed one must clear them.
    ASSERT_FALSE(game->TrayValues().empty());
    auto* panel = Open<ExplorePanel>(UIPath::ExplorePanel);
    ASSERT_NE(panel, nullptr);
    Node* content = panel->LoopScrollRect.Get()->Content();

    AudioModule::Instance().ClearRecentEffects();
    // With the current level at 2, index 3 is the first locked cell.
    Press(content->Find("3"));
    EXPECT_EQ(Clicks().size(), 1u);
    EXPECT_NE(UIManager::Instance().GetUI(UIPath::ExplorePanel), nullptr);
    // Must come before the second press, which sends this very event.
    EXPECT_FALSE(game->Sent("LevelCellClick"));
    EXPECT_FALSE(game->TrayValues().empty()) << "the level goes on";

    Press(content->Find("0"));
    game->RunFor(TestGame::kLoaded);
    EXPECT_EQ(UIManager::Instance().GetUI(UIPath::ExplorePanel), nullptr);
    EXPECT_EQ(game->game->LevelID, 0);
    EXPECT_TRUE(game->TrayValues().empty()) << "level 1 dealt afresh";
    EXPECT_FALSE(game->BoardTiles().empty());
    EXPECT_TRUE(game->Sent("LevelCellClick"));
}

TEST_F(MenuWindows, TheJumpButtonGlidesBackToTheCurrentLevelInASecond) {
    Start(40);
    auto* panel = Open<ExplorePanel>(UIPath::ExplorePanel);
    ASSERT_NE(panel, nullptr);
    CircularScrollRect* list = panel->LoopScrollRect.Get();
    const Vec2 atCurrent = list->Content()->anchoredPosition;
    // Shows the list from its last entry, far from the current level, so that the button has a
    // distance to cover. The two ASSERTs below confirm that the list really moved.
    list->ShowList(ExplorePanel::kLevelCount, ExplorePanel::kLevelCount - 1);
    game->RunFor(0.1);
    ASSERT_NE(list->Content()->anchoredPosition.y, atCurrent.y);
    ASSERT_NE(list->Content()->Find("999"), nullptr);

    Press(panel->ExactBtn.Get()->GetNode());
    // Press has already used 0.1 s, so the first look comes about 0.6 s into the glide and the
    // second about 1.2 s in, one on each side of its one second.
    game->RunFor(0.5);
    EXPECT_TRUE(list->IsMoving()) << "still on its way half a second in";
    game->RunFor(0.6);
    EXPECT_FALSE(list->IsMoving());
    EXPECT_NEAR(list->Content()->anchoredPosition.y, atCurrent.y, 1.0f);
    EXPECT_NE(list->Content()->Find("40"), nullptr);
}

TEST_F(MenuWindows, ConsentConfirmStoresTheTickAsTheDialogShowsIt) {
    struct Case {
        int toggles;
        bool stored;
        const char* param;
    };
    // The box starts empty: consent is given by ticking it, never by confirming what was ticked.
    for (const Case& c : {Case{0, false, "False"}, Case{1, true, "True"}, Case{2, false, "False"}}) {
        SCOPED_TRACE(c.toggles);
        Start();
        // Stores the opposite of the expected result first, so confirming has to change the stored
        // state. With no toggles it starts at true and must end at false, which also shows that
        // the box does not start from the stored value.
        GDPRConsent::Instance().SetConsentState(!c.stored);
        auto* dialog = Open<GDPRDialog>(GDPRDialog::Path);
        ASSERT_NE(dialog, nullptr);
        AudioModule::Instance().ClearRecentEffects();
        // Each press flips the tick, so two presses bring the box back to empty.
        for (int i = 0; i < c.toggles; ++i)
            Press(dialog->ChangeConsentButton.Get()->GetNode());
        Press(dialog->ConfirmButton.Get()->GetNode());
        game->RunFor(0.6);
        EXPECT_EQ(GDPRConsent::Instance().ConsentState(), c.stored);
        EXPECT_EQ(UIManager::Instance().GetUI(GDPRDialog::Path), nullptr);
        EXPECT_TRUE(Clicks().empty());
        const auto events = game->Events();
        // Searches from the newest event backwards, so the state change found is the latest one.
        // The ASSERT guards the dereference that follows.
        const auto sent = std::find_if(events.rbegin(), events.rend(),
                                       [](const auto& e) { return e.Name == "GDPRStateChange"; });
        ASSERT_NE(sent, events.rend());
        EXPECT_EQ(sent->Param, std::optional<std::string>(c.param));
        game.reset();
    }
}

} // namespace
