/*
 * Runs the loading screen inside the shell fixture and checks its bar, layout, background picture,
 * language choice and cash table. Each test first prepares what the launch will read, such as
 * files, stored preferences, window size or device language, and then calls StartGame. Relaunch
 * followed by StartGame stands for a later launch, with stored preferences carried over. Nodes
 * belong to one run, so pointers to them must be fetched again after a relaunch.
 */
#include "ShellFixture.h"

#include "economy/DataManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "shell/LoadPanel.h"

#include <chrono>
#include <thread>

namespace pv::test {
namespace {

using LoadPanelTest = ShellTest;

// Every picture reads as 2 x 2 white pixels.
class TinyDecoder final : public ImageDecoder {
public:
    // The input is ignored, so a test picture file may hold any bytes at all.
    std::optional<RgbaImage> Decode(std::span<const std::uint8_t>) const override {
        RgbaImage image;
        image.width = image.height = 2;
        // Four bytes per pixel: 2 x 2 x 4 = 16, with alpha at full as well.
        image.pixels.assign(16, 0xFF);
        return image;
    }
};

// Searches the active scene only, and gives null when the node or its component is not there, as
// after the switch to another scene.
LoadPanel* Panel(Engine& engine) {
    Node* node = engine.Scenes().ActiveScene().Root().Find("LoadPanel");
    return node ? node->GetComponent<LoadPanel>() : nullptr;
}

TEST_F(LoadPanelTest, TheBarFillsOverTwoSecondsThenTheGameLoads) {
    StartGame();
    LoadPanel* panel = Panel(*engine);
    ASSERT_NE(panel, nullptr);
    Image* bar = panel->SliderImage.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->FillAmount(), 0.05f);

    float last = bar->FillAmount();
    // Nine steps of 0.2 s reach 1.8 s, just short of the two seconds, so the bar must grow at each
    // step without being full and without the game loading.
    for (int step = 0; step < 9; ++step) {
        RunFor(0.2);
        EXPECT_GT(bar->FillAmount(), last) << "after " << (step + 1) * 0.2 << " s";
        last = bar->FillAmount();
    }
    EXPECT_LT(last, 1.0f);
    EXPECT_EQ(gameLoads, 0);

    // Takes the total to 2.1 s, past the end of the bar.
    RunFor(0.3);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(engine->Scenes().ActiveScene().Name(), GameSceneManager::GameScene);
    EXPECT_EQ(Scenes().GetCurrentSceneName(), GameSceneManager::GameScene);
    EXPECT_NE(Manager(), nullptr); // kept across the switch
}

TEST_F(LoadPanelTest, ThePictureCoversAnyWindowShapeAndTheTitleAndBarShowWhole) {
    // One window is taller than 9:16, one is wide and one is exactly 9:16, so the picture and the
    // panel are each tested against both window sides.
    for (const Vec2 window : {Vec2{1080, 2340}, Vec2{1600, 900}, Vec2{1080, 1920}}) {
        SCOPED_TRACE(window.x / window.y);
        Screen::SetSize(window);
        Relaunch();
        StartGame();
        Frame();
        Node* root = &engine->Scenes().ActiveScene().Root();
        Node* backdropNode = root->Find("LoadBackground");
        Node* panelNode = root->Find("LoadPanel");
        ASSERT_TRUE(backdropNode && panelNode);
        Canvas* backdrop = backdropNode->GetComponent<Canvas>();
        Canvas* panel = panelNode->GetComponent<Canvas>();
        ASSERT_TRUE(backdrop && panel);
        // Scale times reference size is the area a canvas covers in the window. With a 1080 x 1920
        // reference in the 1600 x 900 window, covering needs a scale of 1600 / 1080, which makes
        // it about 2844 high, while fitting needs 900 / 1920, which makes it about 506 wide. Half
        // a point of slack allows for rounding.
        const CanvasMapping& cover = backdrop->Mapping();
        EXPECT_GE(cover.scale * cover.reference.x, window.x - 0.5f);
        EXPECT_GE(cover.scale * cover.reference.y, window.y - 0.5f);
        const CanvasMapping& fit = panel->Mapping();
        EXPECT_LE(fit.scale * fit.reference.x, window.x + 0.5f);
        EXPECT_LE(fit.scale * fit.reference.y, window.y + 0.5f);
    }
}

TEST_F(LoadPanelTest, TheBackgroundIsThePlayersThemePictureWhenThereIsOne) {
    const TinyDecoder tiny;
    decoder = &tiny;
    Relaunch();
    // Only the presence of the file matters, as the decoder above does not look at its content.
    files.files["Textures/Background/bg_3.jpg"] = "jpeg";
    PlayerDataModule::Instance().SetBackgroundTheme(3);
    StartGame();
    Image* background = Panel(*engine)->ThemeBackground.Get();
    // Decoded off the main thread, the picture comes a few frames after the first. The loader takes
    // its own time, so frames that stand still (the bar does not fill) run until it is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!background->GetSprite() && std::chrono::steady_clock::now() < deadline) {
        // Zero game time also keeps the two-second load from finishing, which would switch scenes
        // and take away the panel that background belongs to.
        engine->Tick(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // If the deadline passed without a picture, the test ends here with a failure instead of
    // waiting for ever.
    ASSERT_NE(background->GetSprite(), nullptr);
    EXPECT_EQ(background->GetSprite(), DataManager::Instance()->GetBackgroundSprite(3));
    EXPECT_EQ(background->GetColor(), Color::White()); // the picture as it is, untinted

    // A theme without a picture keeps the plain backdrop.
    PlayerDataModule::Instance().SetBackgroundTheme(4);
    Relaunch();
    StartGame();
    // The earlier pointer belonged to the run that Relaunch ended, so the image is looked up
    // again.
    background = Panel(*engine)->ThemeBackground.Get();
    engine->RunFor(0.5);
    EXPECT_EQ(background->GetSprite(), nullptr);
    EXPECT_NE(background->GetColor(), Color::White());
    // Ends the run while the local decoder still exists, since the loader may use it for as long
    // as the game runs.
    EndRun();
}

TEST_F(LoadPanelTest, TheDeviceLanguageIsSelected) {
    struct Case {
        const char* system;
        int column;
    };
    // A language other than these two, here French, falls back to column 0, the English one.
    for (const Case c : {Case{"Chinese", 1}, Case{"English", 0}, Case{"French", 0}}) {
        host.systemLanguage = c.system;
        Relaunch();
        StartGame();
        EXPECT_EQ(LocalizationManager::Instance().LanguageIndex(), c.column) << c.system;
        // The default of -1 tells a stored 0 from a value that was not written.
        EXPECT_EQ(PlayerPrefsUtil::GetInt("language", -1), c.column) << c.system;
    }
}

TEST_F(LoadPanelTest, APlayerKeepsTheCashTableVersionOfTheirFirstLaunch) {
    // A # separates versions, and each version is a row of key|amount pairs. A new player gets the
    // last one, here index 1 with three pairs; blanks, line breaks and a trailing separator are
    // skipped.
    files.files["Data/base.txt"] = "0|0.5|1|1.0\n#\n0| 2.50 |1|3.75|\r\n2|5\n";
    StartGame();
    const auto& table = CashTable::Instance().cashData;
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].first, 0);
    // The amount keeps its written form, including the final zero.
    EXPECT_EQ(table[0].second.ToString(), "2.50");
    EXPECT_EQ(table[2].first, 2);
    EXPECT_EQ(table[2].second.ToString(), "5");
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::CashTotal), "100");
    EXPECT_EQ(PlayerDataModule::Instance().BalanceConfig(), 1);

    // A new build ships another last version; the player stays on theirs.
    files.files["Data/base.txt"] = "0|0.5#0|2.50|1|3.75|2|5#0|9.99";
    Relaunch();
    StartGame();
    ASSERT_EQ(CashTable::Instance().cashData.size(), 3u);
    EXPECT_EQ(CashTable::Instance().cashData[1].second.ToString(), "3.75");
    EXPECT_EQ(PlayerDataModule::Instance().BalanceConfig(), 1);
}

TEST_F(LoadPanelTest, ADamagedStoredTableIsReadAgainInThePlayersVersion) {
    files.files["Data/base.txt"] = "0|0.5#0|2.50|1|3.75#0|9.99";
    // "three" is no amount, so the stored table is refused as a whole, its good first pair
    // included. The file is then read at the stored version 1, not at its last version, which has
    // only the 9.99 pair.
    PlayerPrefsUtil::SetString(GameDefine::CashData, "0|2.50|1|three");
    PlayerDataModule::Instance().SetBalanceConfig(1);
    StartGame();
    ASSERT_EQ(CashTable::Instance().cashData.size(), 2u);
    EXPECT_EQ(CashTable::Instance().cashData[1].second.ToString(), "3.75");
    // The stored text is replaced too, so the next launch finds a readable table.
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::CashData), "0|2.50|1|3.75");
    EXPECT_EQ(CountLines("three"), 1);
}

TEST_F(LoadPanelTest, WithoutACashTableNothingIsStoredButTheLoadGoesOn) {
    StartGame();
    EXPECT_TRUE(CashTable::Instance().cashData.empty());
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::CashData), "");
    EXPECT_FALSE(PlayerPrefsUtil::Exists(GameDefine::CashTotal));
    // -1 means that no version has been chosen.
    EXPECT_EQ(PlayerDataModule::Instance().BalanceConfig(), -1);
    EXPECT_EQ(CountLines("no cash table"), 1);
    // Longer than the two seconds of the bar, so the game must have loaded by now.
    RunFor(2.2);
    EXPECT_EQ(gameLoads, 1);
}

TEST_F(LoadPanelTest, CashTextsThatAreNotATableAreRefusedWhole) {
    StartGame();
    CashTable& table = CashTable::Instance();
    // Puts an entry in the table first, so that the rows below run against a table already in use.
    ASSERT_TRUE(table.InitCash("0|1.5"));
    struct Case {
        const char* text;
        bool accepted;
        std::size_t entries;
    };
    // Order matters: the empty text comes while two entries are held, and it is accepted and
    // clears them. In the last row the pair 0|0.1 is good, but 1e3 is not a valid amount, so
    // neither pair is kept.
    const Case cases[] = {
        {" 0 | 0.10 |\n1|0.20|", true, 2}, // blanks, line breaks and a trailing separator
        {"", true, 0},
        {"0|0.10|1", false, 0},      // a key without its amount
        {"0|ten", false, 0},         // an amount that is no number
        {"x|0.10", false, 0},        // a key that is no whole number
        {"99999999999|1", false, 0}, // beyond a 32-bit key
        {"0|0.1|1|1e3", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.InitCash(c.text), c.accepted) << "'" << c.text << "'";
        EXPECT_EQ(table.cashData.size(), c.entries) << "'" << c.text << "'";
    }
}

} // namespace
} // namespace pv::test
