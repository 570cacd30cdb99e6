// The menus tried as a new player tries them, in a real window on a private X display: the music
// switch heard through the sound output, the tile set and background seen on the screen, the level
// browser, the how-to-play demo and the first launch's tips window. Each test plays the shipped
// game program; its pictures are left in tests/windowed-en/ (and windowed-zh/) of the build tree.
#include "app/DiskSound.h"
#include "app/ScreenPicture.h"
#include "app/WindowedGame.h"
#include "backends/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kSettings = "UIManager/SettingPanel/Content/";
const std::string kThemes = "UIManager/ThemePanel/Content/";
const std::string kLevels = "UIManager/ExplorePanel/Content/";
const std::string kLevelList = kLevels + "LoopScrollRect";

fs::path Shots(const std::string& variant) {
    fs::path folder = fs::path(PV_BINARY_DIR) / "tests" / ("windowed-" + variant);
    fs::create_directories(folder);
    return folder;
}

bool Has(const json& list, const std::string& value) {
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

bool HasWindow(const json& dump, const char* path) {
    return dump.is_object() && Has(dump["windows"], path);
}

// Whether every picture of an `inspect` answer that starts with `prefix` starts with `expected`,
// and there is at least one.
bool AllPicturesFrom(const json& inspected, const std::string& prefix, const std::string& expected) {
    int seen = 0;
    for (const auto& picture : inspected.value("pictures", json::array())) {
        const std::string name = picture.get<std::string>();
        if (name.rfind(prefix, 0) != 0) continue;
        ++seen;
        if (name.rfind(expected, 0) != 0) return false;
    }
    return seen > 0;
}

bool AnySent(const json& dump, const std::string& event, const std::string& param) {
    for (const auto& sent : dump.value("analytics", json::array()))
        if (sent.value("event", "") == event && sent["params"].value("param", "") == param) return true;
    return false;
}

// `tap-tile` for the first tile that takes a tap now.
std::string OpenTileTap(const json& dump) {
    const json& board = dump["board"];
    for (std::size_t layer = 0; layer < board.size(); ++layer)
        for (const auto& tile : board[layer])
            if (tile.value("open", false))
                return "tap-tile " + std::to_string(layer) + " " + tile["x"].dump() + " " + tile["y"].dump();
    ADD_FAILURE() << "no open tile on the board";
    return "settle";
}

class WindowedMenus : public ::testing::Test {
protected:
    WindowedGameOptions Options(const std::string& name, const std::string& lang = "en_US.UTF-8") {
        WindowedGameOptions options;
        options.data = data.Path() / "player";
        options.lang = lang;
        options.log = Shots(lang.rfind("zh", 0) == 0 ? "zh" : "en") / (name + ".log");
        return options;
    }
    // A second launch on level 1, the tips window that opens over it gone with the back key.
    static void ToLevelOne(WindowedGame& game) {
        game.Ok("wait 3");
        game.Ok("restart");
        Launched(game);
    }
    // A launch past its loading bar with the level dealt and no window open.
    static void Launched(WindowedGame& game) {
        game.Ok("wait 3");
        game.Ok("settle");
        game.Ok("wait 1.5");
        if (HasWindow(game.Json("dump -"), "Prefabs/TipsPanel")) game.Ok("back");
        game.Ok("wait 1");
        ASSERT_EQ(game.Json("dump -")["windows"], json::array());
    }
    static void Picture(WindowedGame& game, const fs::path& file) { game.Ok("screenshot " + file.string()); }

    TempFolder data;
};

// A stretch of about 1.5 s of the sound output with no effect in it: whatever effect was sounding
// has ended first, and the game runs no frame (so starts none) until the stretch is over.
Loudness QuietStretch(WindowedGame& game, const fs::path& file) {
    const auto effectPlaying = [](const json& audio) {
        for (const auto& player : audio.value("effects", json::array()))
            if (player.is_object() && player.value("playing", false)) return true;
        return false;
    };
    for (int i = 0; i < 100 && effectPlaying(game.Json("audio")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The mixer is a buffer or two ahead of the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uintmax_t from = DiskSound::Bytes(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::uintmax_t to = DiskSound::Bytes(file);
    EXPECT_FALSE(effectPlaying(game.Json("audio")));
    const Loudness loudness = DiskSound::Measure(file, from, to);
    // 44100 frames of two channels a second: at least half a second of output was written.
    EXPECT_GE(loudness.samples, 44100) << "the sound output stood still";
    return loudness;
}

void ExpectMusic(const Loudness& sound, const char* when) {
    EXPECT_GT(sound.rms, 300.0) << when << ": peak " << sound.peak;
    EXPECT_GT(sound.peak, 1500) << when;
}

void ExpectSilence(const Loudness& sound, const char* when) {
    EXPECT_LE(sound.peak, 2) << when << ": rms " << sound.rms;
}

TEST_F(WindowedMenus, MusicSwitchIsHeardOnTheSoundOutputAndKeptAcrossLaunches) {
    const fs::path first = data.Path() / "first.raw";
    {
        WindowedGameOptions options = Options("music-1");
        options.audioDriver = "disk";
        options.audioFile = first;
        WindowedGame game(options);
        ASSERT_TRUE(game.Started()) << game.Failure();
        ToLevelOne(game);
        game.Ok("wait 5.5"); // the music's fade-in
        const json playing = game.Json("audio");
        EXPECT_EQ(playing["output"], "disk");
        EXPECT_EQ(playing["music"]["clip"], "bg_music");
        EXPECT_FLOAT_EQ(playing["music"].value("volume", 0.0f), 1.0f);
        ExpectMusic(QuietStretch(game, first), "the music playing");

        game.Ok("tap Game/MenuBtn");
        game.Ok("wait 0.8");
        Picture(game, Shots("en") / "menus-settings.png");
        game.Ok("tap " + kSettings + "MusicBtn");
        game.Ok("wait 0.3");
        const json off = game.Json("audio");
        EXPECT_FALSE(off["musicOn"]);
        EXPECT_FALSE(off["music"]["playing"]);
        ExpectSilence(QuietStretch(game, first), "the music switched off");
        Picture(game, Shots("en") / "menus-settings-music-off.png");

        game.Ok("tap " + kSettings + "MusicBtn");
        game.Ok("wait 0.3");
        EXPECT_TRUE(game.Json("audio")["musicOn"]);
        ExpectMusic(QuietStretch(game, first), "the music switched on again");

        game.Ok("tap " + kSettings + "MusicBtn");
        game.Ok("wait 0.3");
        ExpectSilence(QuietStretch(game, first), "the music off before quitting");
        EXPECT_EQ(game.Quit(), 0);
    }
    // The next launch keeps the music off until the player switches it on.
    const fs::path second = data.Path() / "second.raw";
    WindowedGameOptions options = Options("music-2");
    options.audioDriver = "disk";
    options.audioFile = second;
    WindowedGame game(options);
    ASSERT_TRUE(game.Started()) << game.Failure();
    Launched(game);
    game.Ok("wait 5.5");
    const json kept = game.Json("audio");
    EXPECT_FALSE(kept["musicOn"]);
    EXPECT_FALSE(kept["music"]["playing"]);
    ExpectSilence(QuietStretch(game, second), "the next launch");
    game.Ok("tap Game/MenuBtn");
    game.Ok("wait 0.8");
    EXPECT_FALSE(game.Json("inspect " + kSettings + "MusicBtn/On")["showing"]);
    EXPECT_TRUE(game.Json("inspect " + kSettings + "MusicBtn/Off")["showing"]);
    game.Ok("tap " + kSettings + "MusicBtn");
    game.Ok("wait 0.3");
    ExpectMusic(QuietStretch(game, second), "switched on in the next launch");
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(WindowedMenus, TileSetAndBackgroundChangeTheScreenAndAreKept) {
    const fs::path shots = Shots("en");
    WindowedGame game(Options("themes"));
    ASSERT_TRUE(game.Started()) << game.Failure();
    ToLevelOne(game);
    const json board = game.Json("inspect Game/Play/Board");
    const PixelRect boardRect = ScreenPicture::RectOf(board);
    ASSERT_GT(boardRect.width * boardRect.height, 40000) << board.dump();
    EXPECT_TRUE(AllPicturesFrom(board, "Textures/CardIcon/", "Textures/CardIcon/0/")) << board.dump();
    const json background = game.Json("inspect Game/BackgroundImage");
    Picture(game, shots / "themes-0-before.png");
    game.Ok("wait 0.5");
    Picture(game, shots / "themes-0-before-again.png");

    game.Ok("tap Game/MenuBtn");
    game.Ok("wait 0.8");
    game.Ok("tap " + kSettings + "ThemeBtn");
    game.Ok("wait 0.8");
    game.Ok("tap " + kThemes + "SkinScroll/Content/Background2");
    game.Ok("wait 0.3");
    Picture(game, shots / "menus-theme-backgrounds.png");
    game.Ok("tap " + kThemes + "ThemeBtn");
    game.Ok("wait 0.5");
    game.Ok("tap " + kThemes + "ThemeScroll/Content/ThemeItem3");
    game.Ok("wait 0.3");
    Picture(game, shots / "menus-theme-tiles.png");
    game.Ok("tap " + kThemes + "CloseBtn");
    game.Ok("wait 0.8");
    Picture(game, shots / "menus-board-after-themes.png");
    EXPECT_TRUE(
        AllPicturesFrom(game.Json("inspect Game/Play/Board"), "Textures/CardIcon/", "Textures/CardIcon/3/"));
    const json picked = game.Json("inspect Game/BackgroundImage");
    EXPECT_NE(picked["pictures"], background["pictures"]);

    const auto before = ScreenPicture::Load(shots / "themes-0-before.png");
    const auto still = ScreenPicture::Load(shots / "themes-0-before-again.png");
    const auto after = ScreenPicture::Load(shots / "menus-board-after-themes.png");
    ASSERT_TRUE(before && still && after);
    // Nothing changes by itself, so a changed region is the pick's doing.
    EXPECT_LT(ScreenPicture::ChangedShare(*before, *still, boardRect), 0.02);
    EXPECT_LT(ScreenPicture::ChangedShareOutside(*before, *still, boardRect), 0.02);
    EXPECT_GT(ScreenPicture::ChangedShare(*before, *after, boardRect), 0.15) << "the tiles kept their look";
    EXPECT_GT(ScreenPicture::ChangedShareOutside(*before, *after, boardRect), 0.3)
        << "the game screen kept its background";

    game.Ok("restart");
    Launched(game);
    const json prefs = game.Json("dump -")["prefs"];
    EXPECT_EQ(prefs["CurrentTheme"], 3);
    EXPECT_EQ(prefs["BackgroundTheme"], 2);
    EXPECT_TRUE(
        AllPicturesFrom(game.Json("inspect Game/Play/Board"), "Textures/CardIcon/", "Textures/CardIcon/3/"));
    EXPECT_EQ(game.Json("inspect Game/BackgroundImage")["pictures"], picked["pictures"]);
    Picture(game, shots / "themes-after-restart.png");
    const auto restarted = ScreenPicture::Load(shots / "themes-after-restart.png");
    ASSERT_TRUE(restarted);
    EXPECT_LT(ScreenPicture::ChangedShareOutside(*after, *restarted, boardRect), 0.05);
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(WindowedMenus, LevelBrowserScrollsToTheLastLevelJumpsBackAndReplaysOnlyPassedLevels) {
    const fs::path shots = Shots("en");
    WindowedGame game(Options("levels"));
    ASSERT_TRUE(game.Started()) << game.Failure();
    // A player on level 6: levels 1 to 5 are passed.
    game.Ok("wait 3");
    game.Ok("set-pref CurrentLevel 5");
    ToLevelOne(game);
    game.Ok("tap Game/MenuBtn");
    game.Ok("wait 0.8");
    game.Ok("tap " + kSettings + "ExploreBtn");
    game.Ok("wait 0.8");
    Picture(game, shots / "menus-levels.png");
    EXPECT_TRUE(Has(game.Json("inspect " + kLevelList)["texts"], "6"));

    for (int fling = 0; fling < 8; ++fling) {
        game.Ok("drag " + kLevelList + " 0 4000");
        game.Ok("wait 2");
    }
    Picture(game, shots / "menus-levels-1000.png");
    const json end = game.Json("inspect " + kLevelList);
    EXPECT_TRUE(Has(end["texts"], "1000")) << end.dump();
    EXPECT_FALSE(Has(end["texts"], "6"));

    // The jump glides for a second, fast at first and slowing down: a moment in, it is at
    // neither end; after the second it shows the current level.
    game.Ok("tap " + kLevels + "ExactBtn");
    game.Ok("wait 0.1");
    const json gliding = game.Json("inspect " + kLevelList);
    EXPECT_FALSE(Has(gliding["texts"], "1000")) << gliding.dump();
    EXPECT_FALSE(Has(gliding["texts"], "6")) << gliding.dump();
    game.Ok("wait 1.1");
    Picture(game, shots / "menus-levels-back.png");
    EXPECT_TRUE(Has(game.Json("inspect " + kLevelList)["texts"], "6"));

    // Level 9 is locked: its cell clicks and nothing else happens.
    const std::string locked = kLevelList + "/Content/8";
    EXPECT_TRUE(Has(game.Json("inspect " + locked)["texts"], "9"));
    const std::size_t effects = game.Json("audio")["recentEffects"].size();
    game.Ok("tap " + locked);
    game.Ok("wait 0.5");
    const json recent = game.Json("audio")["recentEffects"];
    ASSERT_EQ(recent.size(), effects + 1);
    EXPECT_EQ(recent.back(), "click");
    const json stayed = game.Json("dump -");
    EXPECT_EQ(stayed["windows"], json::array({"Prefabs/ExplorePanel"}));
    EXPECT_EQ(stayed["level"], 5);
    EXPECT_FALSE(AnySent(stayed, "LevelCellClick", "8"));

    // Level 5 is passed: its cell plays it again.
    const std::string passed = kLevelList + "/Content/4";
    EXPECT_TRUE(Has(game.Json("inspect " + passed)["texts"], "5"));
    game.Ok("tap " + passed);
    game.Ok("wait 3");
    game.Ok("settle");
    Picture(game, shots / "menus-replay.png");
    const json replay = game.Json("dump -");
    EXPECT_EQ(replay["windows"], json::array());
    EXPECT_EQ(replay["level"], 4);
    EXPECT_EQ(replay["state"], "Start");
    EXPECT_FALSE(replay["board"].empty());
    EXPECT_TRUE(AnySent(replay, "LevelCellClick", "4"));
    EXPECT_TRUE(Has(game.Json("inspect Game/HeadTools")["texts"], "Level 5"));
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(WindowedMenus, TipsDemoPlaysInALoopAndLeavesThePlayersGameAlone) {
    const fs::path shots = Shots("en");
    WindowedGame game(Options("tips"));
    ASSERT_TRUE(game.Started()) << game.Failure();
    game.Ok("wait 3");
    game.Ok("set-pref ShowBalance 1");
    ToLevelOne(game);
    // A tile in the tray, so there is a saved level to leave alone.
    game.Ok(OpenTileTap(game.Json("dump -")));
    game.Ok("settle");
    const json before = game.Json("dump -");
    ASSERT_FALSE(before["prefs"].value("LevelHistoryStr", "").empty());

    game.Ok("tap Game/TipsBtn");
    game.Ok("wait 0.8");
    const PixelRect demo = ScreenPicture::RectOf(game.Json("inspect UIManager/TipsPanel/Panel/Demo"));
    ASSERT_GT(demo.width * demo.height, 20000);
    // A picture every 0.5 s for 12 s: the demo taps every 1.3 s and starts again once its board
    // is empty.
    std::vector<RgbaImage> frames;
    for (int i = 0; i < 24; ++i) {
        const fs::path file = shots / ("tips-demo-" + std::to_string(i) + ".png");
        Picture(game, file);
        if (auto picture = ScreenPicture::Load(file)) frames.push_back(std::move(*picture));
        if (i == 2) game.Ok("screenshot " + (shots / "tips-demo-cover.png").string());
        game.Ok("wait 0.5");
    }
    ASSERT_EQ(frames.size(), 24u);
    // 0.8 s open (before the first tap) against 2.3 s (after it): a tile has gone to the tray.
    EXPECT_GT(ScreenPicture::ChangedShare(frames[0], frames[3], demo), 0.01);
    bool movedOn = false, startedAgain = false;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double changed = ScreenPicture::ChangedShare(frames[0], frames[i], demo);
        if (changed > 0.01) movedOn = true;
        if (movedOn && i >= 14 && changed < 0.003) startedAgain = true;
    }
    EXPECT_TRUE(movedOn);
    EXPECT_TRUE(startedAgain) << "the demo never came back to its first board";
    const json balance = game.Json("inspect UIManager/TipsPanel/Panel/BalanceObj");
    EXPECT_TRUE(balance["showing"]);

    game.Ok("back");
    game.Ok("wait 0.8");
    const json after = game.Json("dump -");
    EXPECT_EQ(after["windows"], json::array());
    for (const char* key : {"score", "level", "board", "tray", "coins"})
        EXPECT_EQ(after.value(key, json()), before.value(key, json())) << key;
    for (const char* key : {"LevelHistoryStr", "CurrentBalance", "PlayerMoney", "CurrentLevel"})
        EXPECT_EQ(after["prefs"].value(key, json()), before["prefs"].value(key, json())) << key;
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(WindowedMenus, FirstLaunchGoesOnIntoLevelOneAndOpensTheTipsASecondLater) {
    WindowedGame game(Options("first-launch"));
    ASSERT_TRUE(game.Started()) << game.Failure();
    // The guided level and its completion screen.
    for (const char* line : {"wait 3", "settle", "tap-tile 0 1 0", "settle", "tap-tile 0 0 0", "settle",
                             "wait 1.5", "tap-tile 0 -1 0", "settle", "wait 4"})
        game.Ok(line);
    // Next: level 1 loads under the interstitial, and the game stands still under it as a paused
    // app does. The driver's clock, in steps of 0.05 s from here on, tells when it loaded, when the
    // advertisement was closed (as soon as it can be) and when the tips window opened.
    const std::size_t heard = game.Json("audio")["recentEffects"].size();
    game.Ok("tap Game/CompletePanel/Panel/SuccessObj/NextLevel");
    double now = 0, loaded = -1, closed = -1, opened = -1;
    for (int step = 0; step < 200 && opened < 0; ++step) {
        game.Ok("wait 0.05");
        now += 0.05;
        const json state = game.Json("dump -");
        if (loaded < 0 && AnySent(state, "LoadLevel", "0")) loaded = now;
        if (HasWindow(state, "Prefabs/TipsPanel")) opened = now;
        if (closed < 0 && Has(state["buttons"], "HouseAd/Close")) {
            // Nothing of the game was heard under the advertisement but the Next button's click.
            const json recent = game.Json("audio")["recentEffects"];
            ASSERT_LT(heard, recent.size());
            EXPECT_EQ(
                json(std::vector<json>(recent.begin() + static_cast<std::ptrdiff_t>(heard), recent.end())),
                json::array({"click"}));
            game.Ok("tap HouseAd/Close");
            closed = now;
        }
    }
    ASSERT_GE(loaded, 0) << "level 1 never loaded";
    ASSERT_GE(closed, 0) << "the interstitial never showed its close button";
    ASSERT_GE(opened, 0) << "the tips window never opened";
    EXPECT_GT(closed - loaded, 2.5) << "the advertisement shows its close button after 3 s";
    EXPECT_NEAR(opened - closed, 1.0, 0.15);
    // The player is on level 1 with the tips window over it.
    game.Ok("wait 1");
    const json state = game.Json("dump -");
    EXPECT_EQ(state["level"], 0);
    EXPECT_FALSE(state["board"].empty());
    EXPECT_EQ(state["ads"]["showing"], nullptr);
    EXPECT_EQ(state["windows"], json::array({"Prefabs/TipsPanel"}));
    game.Ok("wait 0.8");
    Picture(game, Shots("en") / "first-launch-tips.png");
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(WindowedMenus, EveryMenuWindowSpeaksChineseUnderAChineseLocale) {
    const fs::path shots = Shots("zh");
    WindowedGame game(Options("chinese", "zh_CN.UTF-8"));
    ASSERT_TRUE(game.Started()) << game.Failure();
    game.Ok("wait 3");
    game.Ok("set-pref ShowBalance 1"); // the tips window with its pretend balance
    ToLevelOne(game);
    const auto chinese = [](const json& texts) {
        // Every CJK ideograph in UTF-8 starts with a byte from 0xE4 to 0xE9.
        for (const auto& text : texts)
            for (const unsigned char c : text.get<std::string>())
                if (c >= 0xE4 && c <= 0xE9) return true;
        return false;
    };
    struct Window {
        std::vector<std::string> open;
        std::string path;
        std::vector<std::string> english; // captions the English table has for it
        const char* picture;
    };
    const std::vector<Window> windows = {{{"tap Game/MenuBtn"},
                                          "UIManager/SettingPanel",
                                          {"Settings", "Music", "Sound", "Levels"},
                                          "menus-settings-zh.png"},
                                         {{"tap " + kSettings + "ThemeBtn"},
                                          "UIManager/ThemePanel",
                                          {"Themes", "Backgrounds", "Tiles"},
                                          "menus-theme-backgrounds-zh.png"},
                                         {{"tap " + kThemes + "ThemeBtn"},
                                          "UIManager/ThemePanel",
                                          {"Themes", "Tiles"},
                                          "menus-theme-tiles-zh.png"},
                                         {{"tap " + kThemes + "CloseBtn", "wait 0.8", "tap Game/MenuBtn",
                                           "wait 0.8", "tap " + kSettings + "ExploreBtn"},
                                          "UIManager/ExplorePanel",
                                          {"Choose a Level", "Total Stars", "Current Level"},
                                          "menus-levels-zh.png"},
                                         {{"back", "wait 0.8", "tap Game/TipsBtn", "wait 7"},
                                          "UIManager/TipsPanel",
                                          {"How to Play", "Close"},
                                          "tips-demo-chain-zh.png"}};
    for (const Window& window : windows) {
        SCOPED_TRACE(window.path);
        for (const std::string& line : window.open)
            game.Ok(line);
        game.Ok("wait 0.8");
        const json texts = game.Json("inspect " + window.path)["texts"];
        EXPECT_TRUE(chinese(texts)) << texts.dump();
        for (const std::string& english : window.english)
            EXPECT_FALSE(Has(texts, english)) << english;
        Picture(game, shots / window.picture);
    }
    EXPECT_EQ(game.Quit(), 0);
}

} // namespace
} // namespace pv::test
