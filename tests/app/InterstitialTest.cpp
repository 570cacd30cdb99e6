// The shipped game's interstitial after a completed level, and the advertising identifier it keeps:
// a desktop has none, so the device's own identifier stands in, the same on the next start.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "audio/AudioModule.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace pv;
using nlohmann::json;

namespace {

constexpr const char* kNextLevel = "Game/CompletePanel/Panel/SuccessObj/NextLevel";
constexpr const char* kTipsClose = "UIManager/TipsPanel/Panel/CloseBtn";

class Interstitial : public test::GameDriverFixture {
protected:
    Interstitial() : GameDriverFixture(11) {}
    static bool Lists(const json& list, const std::string& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    }
    // A first launch up to the completion screen of the guided level, won in three taps.
    void WinTheGuidedLevel(ScriptDriver& driver) {
        Run(driver, "wait 3");
        Run(driver, "settle");
        for (const char* tap : {"tap-tile 0 1 0", "tap-tile 0 0 0", "tap-tile 0 -1 0"}) {
            Run(driver, tap);
            Run(driver, "settle");
        }
        Run(driver, "wait 4");
    }
};

} // namespace

TEST_F(Interstitial, ACompletedLevelShowsOneThatClosesAfterThreeSeconds) {
    ScriptDriver driver(Factory());
    WinTheGuidedLevel(driver);
    const json won = Run(driver, "dump -");
    ASSERT_TRUE(Lists(won["buttons"], kNextLevel)) << won["buttons"];
    EXPECT_EQ(won["ads"]["interstitialReady"], true);

    Run(driver, std::string("tap ") + kNextLevel);
    Run(driver, "wait 0.5");
    const json shown = Run(driver, "dump -");
    EXPECT_EQ(shown["ads"]["showing"], "interstitial");
    EXPECT_EQ(shown["ads"]["secondsLeft"], 3);
    EXPECT_EQ(shown["level"], 0) << "the next level is dealt under the advertisement";
    EXPECT_EQ(shown["prefs"]["ShowInterstitialAdNum"], 1);
    EXPECT_FALSE(Lists(shown["buttons"], "HouseAd/Close"));
    EXPECT_FALSE(Lists(shown["buttons"], "Game/ShopBtn")) << "nothing under it takes a tap";
    Run(driver, "back"); // the back key does not close it before its time
    EXPECT_EQ(Run(driver, "dump -")["ads"]["showing"], "interstitial");

    Run(driver, "wait 3");
    ASSERT_TRUE(Lists(Run(driver, "dump -")["buttons"], "HouseAd/Close"));
    Run(driver, "tap HouseAd/Close");
    Run(driver, "wait 1.2");
    const json after = Run(driver, "dump -");
    EXPECT_TRUE(after["ads"]["showing"].is_null());
    // Level 1 greets a new player with the tips window, a second after the advertisement.
    EXPECT_EQ(after["windows"], json::array({UIPath::TipsPanel}));
    ASSERT_TRUE(Lists(after["buttons"], kTipsClose)) << after["buttons"];
    Run(driver, std::string("tap ") + kTipsClose);
    Run(driver, "wait 0.5");
    EXPECT_TRUE(Lists(Run(driver, "dump -")["buttons"], "Game/ShopBtn"));
}

// Under a full-screen advertisement the game stands still, as an app a phone has paused: level 1's
// tips window, due a second after the level loads, waits until a second after the advertisement
// has gone, and neither its sound nor the demo's taps are heard under it.
TEST_F(Interstitial, TheGameStandsStillUnderItAndTheTipsWindowOpensASecondAfterItCloses) {
    ScriptDriver driver(Factory());
    WinTheGuidedLevel(driver);
    const std::size_t before = Run(driver, "audio")["recentEffects"].size();
    ASSERT_LT(before, AudioModule::kRecent - 16) << "room to tell the new effects from the old";
    const auto effectsSince = [&](std::size_t from) {
        const json recent = Run(driver, "audio")["recentEffects"];
        return std::vector<std::string>(recent.begin() + static_cast<std::ptrdiff_t>(from), recent.end());
    };

    Run(driver, std::string("tap ") + kNextLevel);
    for (int step = 1; step <= 14; ++step) { // 3.5 s, where the window used to come after 1 s
        Run(driver, "wait 0.25");
        const json under = Run(driver, "dump -");
        ASSERT_EQ(under["ads"]["showing"], "interstitial") << "after " << step * 0.25 << " s";
        EXPECT_EQ(under["level"], 0);
        EXPECT_EQ(under["windows"], json::array()) << "after " << step * 0.25 << " s";
    }
    EXPECT_EQ(effectsSince(before), std::vector<std::string>{"click"}) << "only the Next button's click";
    const std::size_t closed = Run(driver, "audio")["recentEffects"].size();

    Run(driver, "tap HouseAd/Close");
    Run(driver, "wait 0.8");
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array()) << "not yet 1 s after the advertisement";
    Run(driver, "wait 0.4");
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array({UIPath::TipsPanel}));
    const std::vector<std::string> opening = effectsSince(closed);
    EXPECT_NE(std::find(opening.begin(), opening.end(), "dialog_show"), opening.end());
    // The demo's first scripted tap comes 1.3 s after the window.
    Run(driver, "wait 1.6");
    const std::vector<std::string> playing = effectsSince(closed);
    EXPECT_NE(std::find(playing.begin(), playing.end(), "click_tile"), playing.end());
}

TEST_F(Interstitial, TheDevicesIdStandsInForTheAdvertisingIdAndIsKept) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 1");
    const json first = Run(driver, "dump -");
    std::string device;
    std::ifstream(data.Path() / "device_id") >> device;
    ASSERT_EQ(device.size(), 36u);
    EXPECT_EQ(first["prefs"]["AD_ID"], device);
    Run(driver, "restart");
    Run(driver, "wait 1");
    EXPECT_EQ(Run(driver, "dump -")["prefs"]["AD_ID"], device);
}
