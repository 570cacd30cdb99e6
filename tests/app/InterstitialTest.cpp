// The shipped game's interstitial after a completed level, and the advertising identifier it keeps:
// a desktop has none, so the device's own identifier stands in, the same on the next start.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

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
};

} // namespace

TEST_F(Interstitial, ACompletedLevelShowsOneThatClosesAfterThreeSeconds) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    Run(driver, "settle");
    // The guided level, won in three taps.
    for (const char* tap : {"tap-tile 0 1 0", "tap-tile 0 0 0", "tap-tile 0 -1 0"}) {
        Run(driver, tap);
        Run(driver, "settle");
    }
    Run(driver, "wait 4");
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
    Run(driver, "wait 0.5");
    const json after = Run(driver, "dump -");
    EXPECT_TRUE(after["ads"]["showing"].is_null());
    // Level 1 greets a new player with the tips window, which waited under the advertisement.
    EXPECT_EQ(after["windows"], json::array({UIPath::TipsPanel}));
    ASSERT_TRUE(Lists(after["buttons"], kTipsClose)) << after["buttons"];
    Run(driver, std::string("tap ") + kTipsClose);
    Run(driver, "wait 0.5");
    EXPECT_TRUE(Lists(Run(driver, "dump -")["buttons"], "Game/ShopBtn"));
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
