// The driver against the whole game, headless: scripts that tap a tile, restart on the same data
// folder, and talk the one-line-per-command protocol.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "backends/headless/ScriptedPointer.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Random.h"
#include "engine/scene/Node.h"
#include "engine/ui/Screen.h"
#include "services/TimeUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace pv;
using nlohmann::json;

namespace {

class ScriptDriverGame : public test::GameDriverFixture {
protected:
    ScriptDriverGame() : GameDriverFixture(5) {}
    // The loading screen, the switch to the game and the deal played out.
    json Start(ScriptDriver& driver) {
        Run(driver, "wait 3");
        Run(driver, "settle");
        return Run(driver, "dump -");
    }
};

// The first tile of the board a finger can take, as the game says.
std::optional<json> OpenTile(const json& state) {
    for (std::size_t g = 0; g < state["board"].size(); ++g)
        for (const json& tile : state["board"][g])
            if (tile["open"].get<bool>()) {
                json found = tile;
                found["group"] = g;
                return found;
            }
    return std::nullopt;
}

std::size_t TileCount(const json& state) {
    std::size_t count = 0;
    for (const json& layer : state["board"])
        count += layer.size();
    return count;
}

} // namespace

TEST_F(ScriptDriverGame, TappingATileMovesItFromTheBoardToTheTray) {
    ScriptDriver driver(Factory());
    const json before = Start(driver);
    EXPECT_EQ(before["scene"], "Game");
    ASSERT_GT(TileCount(before), 0u);
    // The buttons are listed by the paths `tap` takes.
    ASSERT_FALSE(before["buttons"].empty());
    for (const json& path : before["buttons"])
        EXPECT_EQ(path.get<std::string>().rfind("Game/", 0), 0u) << path;
    EXPECT_NE(std::find(before["buttons"].begin(), before["buttons"].end(), "Game/ShopBtn"),
              before["buttons"].end());
    const auto tile = OpenTile(before);
    ASSERT_TRUE(tile);

    Run(driver,
        "tap-tile " + tile->at("group").dump() + " " + tile->at("x").dump() + " " + tile->at("y").dump());
    Run(driver, "settle");
    const json after = Run(driver, "dump -");
    EXPECT_EQ(TileCount(after), TileCount(before) - 1);
    for (const json& left : after["board"][tile->at("group").get<std::size_t>()])
        EXPECT_FALSE(left["x"] == tile->at("x") && left["y"] == tile->at("y"))
            << "the tapped tile is still there";
    // The tile went into the tray: it stands there, or it merged with its twin there.
    EXPECT_NE(after["tray"], before["tray"]);

    // A place without a tile is an error that names the place, and changes nothing.
    const auto result = driver.Execute(*ScriptDriver::Parse("tap-tile 0 999 999").command);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("999"), std::string::npos) << result.error;
    EXPECT_EQ(Run(driver, "dump -")["tray"], after["tray"]);
}

// A page outside the game (the browser test) touches what the dump shows by its window rectangle
// alone: a finger at the centre of a tile's or a button's `screen` rectangle takes that one.
TEST_F(ScriptDriverGame, AFingerAtTheCentreOfADumpedRectangleTakesThatTileOrButton) {
    ScriptDriver driver(Factory());
    const json before = Start(driver);
    const auto tile = OpenTile(before);
    ASSERT_TRUE(tile);
    const json& rect = tile->at("screen");
    const Vec2 window = Screen::Size();
    EXPECT_GT(rect["w"].get<float>(), 10.0f);
    EXPECT_GT(rect["h"].get<float>(), 10.0f);
    EXPECT_GE(rect["x"].get<float>(), 0.0f);
    EXPECT_LE(rect["x"].get<float>() + rect["w"].get<float>(), window.x);
    const auto centre = [](const json& r) {
        return Vec2{r["x"].get<float>() + r["w"].get<float>() / 2,
                    r["y"].get<float>() + r["h"].get<float>() / 2};
    };
    ScriptedPointer finger(driver.Host()->GetEngine(), ScriptDriver::kFrame);
    finger.UseScreenUnits(true);
    finger.Tap(centre(rect));
    Run(driver, "settle");
    const json after = Run(driver, "dump -");
    EXPECT_EQ(TileCount(after), TileCount(before) - 1);
    EXPECT_NE(after["tray"], before["tray"]);

    ASSERT_TRUE(after["buttonRects"].contains("Game/ShopBtn")) << after["buttonRects"].dump();
    EXPECT_EQ(after["buttonRects"].size(), after["buttons"].size());
    finger.Tap(centre(after["buttonRects"]["Game/ShopBtn"]));
    Run(driver, "wait 1");
    EXPECT_FALSE(Run(driver, "dump -")["windows"].empty());
}

TEST_F(ScriptDriverGame, AWindowOverTheBoardTakesTheTapUntilTheBackKeyClosesIt) {
    ScriptDriver driver(Factory());
    const json before = Start(driver);
    const auto tile = OpenTile(before);
    ASSERT_TRUE(tile);
    const std::string tap =
        "tap-tile " + tile->at("group").dump() + " " + tile->at("x").dump() + " " + tile->at("y").dump();

    // The shop, opened from its button as a player would.
    Run(driver, "tap Game/ShopBtn");
    Run(driver, "wait 1");
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array({"Prefabs/ShopPanel"}));

    Run(driver, tap);
    Run(driver, "settle");
    const json covered = Run(driver, "dump -");
    EXPECT_EQ(covered["board"], before["board"]);
    EXPECT_EQ(covered["tray"], before["tray"]);

    Run(driver, "back");
    Run(driver, "wait 1");
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array());
    Run(driver, tap);
    Run(driver, "settle");
    EXPECT_EQ(TileCount(Run(driver, "dump -")), TileCount(before) - 1);
}

TEST_F(ScriptDriverGame, RestartStartsAgainOnTheSameDataFolder) {
    ScriptDriver driver(Factory());
    const json first = Start(driver);
    ASSERT_TRUE(first["prefs"].is_object());
    // Something the player's data holds now, written the way the game writes it.
    ASSERT_TRUE(PlayerPrefsUtil::SetInt("DriverTestMarker", 42));
    ASSERT_TRUE(PlayerPrefsUtil::SetString("DriverTestName", "plum"));

    Run(driver, "restart");
    const json again = Start(driver);
    EXPECT_EQ(again["scene"], "Game");
    EXPECT_EQ(again["prefs"]["DriverTestMarker"], 42);
    EXPECT_EQ(again["prefs"]["DriverTestName"], "plum");
    for (const auto& [key, value] : first["prefs"].items())
        EXPECT_TRUE(again["prefs"].contains(key)) << key;
    EXPECT_GT(TileCount(again), 0u);
}

TEST_F(ScriptDriverGame, StdinProtocolAnswersOneLinePerCommand) {
    ScriptDriver driver(Factory());
    std::istringstream in("wait 0.5\n\n# a note\njump\ndump -\ntap No/Such/Node\nquit\nwait 1\n");
    std::ostringstream out;
    EXPECT_EQ(driver.RunInteractive(in, out), 0);

    std::vector<std::string> lines;
    std::istringstream answers(out.str());
    for (std::string line; std::getline(answers, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << out.str();
    EXPECT_EQ(lines[0], "ok");
    EXPECT_EQ(lines[1], "error: unknown command 'jump'");
    const json state = json::parse(lines[2]);
    for (const char* key :
         {"scene", "state", "level", "score", "stars", "board", "tray", "windows", "buttons", "prefs"})
        EXPECT_TRUE(state.contains(key)) << key;
    EXPECT_EQ(lines[3], "error: no node 'No/Such/Node'");
    EXPECT_EQ(lines[4], "ok");
}

TEST_F(ScriptDriverGame, AFailingLineStopsTheScriptAndIsNamed) {
    ScriptDriver driver(Factory());
    std::istringstream script("# start\nwait 0.1\n\nsettle please\nquit\n");
    std::ostringstream out, errors;
    EXPECT_EQ(driver.RunScript(script, out, errors), 2);
    EXPECT_NE(errors.str().find("line 4"), std::string::npos) << errors.str();
    EXPECT_NE(errors.str().find("settle please"), std::string::npos) << errors.str();
    EXPECT_TRUE(out.str().empty());
}

TEST_F(ScriptDriverGame, DumpOfAPreferenceThatIsNotUtf8StaysValidJson) {
    {
        // A file edited by hand, or damaged: the bytes of a stored text are not UTF-8.
        auto file = SqlitePreferenceStore::Open(data.Path());
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->SetString("PlayerName", "plum\xff\xfe"));
    }
    ScriptDriver driver(Factory());
    const json state = Start(driver);
    ASSERT_TRUE(state["prefs"].contains("PlayerName"));
    EXPECT_EQ(state["prefs"]["PlayerName"].get<std::string>().rfind("plum", 0), 0u);
}

TEST_F(ScriptDriverGame, TheClockMovesTheDailyGiftToTheNextDayAndSetPrefTakesEffectAfterARestart) {
    const auto daily = [](const json& state) {
        const json& windows = state["windows"];
        return std::find(windows.begin(), windows.end(), "Prefabs/DailyRewardPanel") != windows.end();
    };
    ScriptDriver driver(Factory());
    EXPECT_FALSE(daily(Start(driver))) << "the first launch";
    Run(driver, "set-pref PlayerMoney 150");
    Run(driver, "restart");
    const json sameDay = Start(driver);
    EXPECT_FALSE(daily(sameDay)) << "still the first day of play";
    EXPECT_EQ(sameDay["coins"], 150);

    const std::int64_t before = TimeUtil::GetCurrTime();
    Run(driver, "clock 86400");
    EXPECT_GE(TimeUtil::GetCurrTime(), before + 86400);
    Run(driver, "restart");
    const json nextDay = Start(driver);
    EXPECT_TRUE(daily(nextDay));
    const std::string stamp = nextDay["prefs"]["LastDailyRewardTime"].get<std::string>();
    EXPECT_GE(std::stoll(stamp), before + 86400) << "stamped on the moved clock";

    Run(driver, "restart");
    EXPECT_FALSE(daily(Start(driver))) << "once a day";
}

TEST_F(ScriptDriverGame, TheClockOffsetLastsForTheRunAndEndsWithIt) {
    const std::int64_t before = TimeUtil::GetCurrTime();
    {
        ScriptDriver driver(Factory());
        Run(driver, "clock 3600");
        Run(driver, "clock 3600");
        EXPECT_GE(TimeUtil::GetCurrTime(), before + 7200);
    }
    EXPECT_LT(TimeUtil::GetCurrTime(), before + 3600);
}

// A headless run never starts the desktop's browser: the privacy and terms links of the settings
// window stay in the game. The PATH's first `xdg-open` (what SDL runs for a link) leaves a mark if
// anything starts it.
class HeadlessLinks : public test::GameDriverFixture {
protected:
    HeadlessLinks() : GameDriverFixture(7) {}
};

TEST_F(HeadlessLinks, TheSettingsLinksStartNoBrowser) {
    test::TempFolder bin;
    const std::filesystem::path mark = bin.Path() / "opened";
    {
        std::ofstream script(bin.Path() / "xdg-open");
        script << "#!/bin/sh\necho \"$@\" >> '" << mark.string() << "'\n";
    }
    std::filesystem::permissions(bin.Path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.Path().string() + ":" + oldPath).c_str(), 1);

    ScriptDriver driver(Factory());
    PlayToLevelOne(driver);
    Run(driver, "tap Game/MenuBtn");
    Run(driver, "wait 1");
    Run(driver, "tap UIManager/SettingPanel/Content/PrivacyPolicyBtn");
    Run(driver, "tap UIManager/SettingPanel/Content/TermsOfUseBtn");
    Run(driver, "wait 0.5");
    // SDL starts the program from a child process: give one a moment to have run.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "a browser was started for a link";
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array({"Prefabs/SettingPanel"}));
}
