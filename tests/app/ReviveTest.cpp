// The revive after a loss, played through the shipped game headless: the house advertisement counts
// down over the failure screen with the music paused, its reward puts the last three tiles taken
// back on the board and the level goes on; with no advertisement to show the revive says so in a
// toast instead. The pictures of both are left in tests/revive/ of the build tree.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "audio/AudioManager.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "economy/GameDefine.h"
#include "platform/AudioDevice.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <string>

using namespace pv;
using nlohmann::json;

namespace {

constexpr const char* kRevive = "Game/CompletePanel/Panel/FailObj/Retrieve";
constexpr const char* kNextLevel = "Game/CompletePanel/Panel/SuccessObj/NextLevel";

bool Lists(const json& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

std::size_t TileCount(const json& state) {
    std::size_t count = 0;
    for (const json& layer : state["board"])
        count += layer.size();
    return count;
}

class Revive : public test::GameDriverFixture, public ::testing::WithParamInterface<bool> {
protected:
    Revive() : GameDriverFixture(7) {
        // A player who has come as far as level 11 (the guided level and ten more behind them).
        auto prefs = SqlitePreferenceStore::Open(data.Path());
        prefs->SetString(GameDefine::AppFirstOpen, "5251023953656986915");
        prefs->SetInt(GameDefine::CurrentLevel, 10);
        shots = std::filesystem::path(PV_BINARY_DIR) / "tests" / "revive";
        std::filesystem::create_directories(shots);
    }

    json Dump(ScriptDriver& driver) { return Run(driver, "dump -"); }
    void Shot(ScriptDriver& driver, const std::string& name) {
        Run(driver, "screenshot " + (shots / (name + (GetParam() ? "" : "-no-ads") + ".png")).string());
    }
    // Waits (in steps of 0.25 s) until `button` takes a tap; false after `seconds`.
    bool WaitForButton(ScriptDriver& driver, const std::string& button, double seconds) {
        for (double waited = 0; waited <= seconds; waited += 0.25) {
            if (Lists(Dump(driver)["buttons"], button)) return true;
            Run(driver, "wait 0.25");
        }
        return false;
    }

    // Plays to lose: each tap takes the open tile that leaves the tray holding the most distinct
    // values (the tray keeps the binary digits of what it was given, so that is the count of ones).
    // A level won on the way is left by its next-level button, its interstitial watched and closed.
    json PlayToLose(ScriptDriver& driver) {
        for (int step = 0; step < 600; ++step) {
            json state = Dump(driver);
            if (Lists(state["buttons"], "HouseAd/Close")) Run(driver, "tap HouseAd/Close");
            if (state["ads"]["showing"].is_string()) {
                Run(driver, "wait 0.5");
                continue;
            }
            if (state["state"] == "GameOver") {
                if (TileCount(state) > 0) return state;
                EXPECT_TRUE(WaitForButton(driver, kNextLevel, 10));
                Run(driver, std::string("tap ") + kNextLevel);
                Run(driver, "wait 3");
                Run(driver, "settle");
                continue;
            }
            unsigned long long mass = 0;
            for (const json& value : state["tray"])
                mass += 1ull << (value.get<int>() - 1);
            std::optional<std::tuple<int, int, json, std::size_t>> best;
            for (std::size_t g = 0; g < state["board"].size(); ++g)
                for (const json& tile : state["board"][g]) {
                    if (tile["cover"].get<bool>() || tile["state"] != "Active") continue;
                    const int value = tile["value"].get<int>();
                    const int ones = static_cast<int>(std::bitset<64>(mass + (1ull << (value - 1))).count());
                    if (!best || std::make_pair(-ones, value) <
                                     std::make_pair(-std::get<0>(*best), std::get<1>(*best)))
                        best = {ones, value, tile, g};
                }
            if (!best) {
                Run(driver, "wait 0.25");
                Run(driver, "settle");
                continue;
            }
            const json& tile = std::get<2>(*best);
            Run(driver, fmt::format("tap-tile {} {} {}", std::get<3>(*best), tile["x"].get<float>(),
                                    tile["y"].get<float>()));
            Run(driver, "wait 0.25");
            Run(driver, "settle");
        }
        ADD_FAILURE() << "no level was lost";
        return Dump(driver);
    }

    std::filesystem::path shots;
};

bool MusicPaused() {
    const AudioManager* audio = AudioManager::Instance();
    const AudioPlayer* music = audio ? audio->BackgroundAudioSource() : nullptr;
    return music && music->IsPaused();
}

} // namespace

TEST_P(Revive, AfterALossTheReviveShowsARewardedAdOrSaysThereIsNone) {
    const bool ads = GetParam();
    if (!ads) options.adsFill = 0.0; // as --ads never
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    Run(driver, "settle");
    const json lost = PlayToLose(driver);
    ASSERT_EQ(lost["tray"].size(), 7u);
    ASSERT_TRUE(WaitForButton(driver, kRevive, 10));
    const json before = Dump(driver);
    EXPECT_EQ(before["ads"]["rewardedReady"], ads);
    Run(driver, std::string("tap ") + kRevive);
    Run(driver, "wait 0.5");

    if (!ads) {
        const json after = Dump(driver);
        ASSERT_EQ(after["toasts"].size(), 1u);
        EXPECT_EQ(after["toasts"][0], "No video available right now. Please try again later.");
        EXPECT_TRUE(after["ads"]["showing"].is_null());
        EXPECT_TRUE(Lists(after["buttons"], kRevive));
        EXPECT_EQ(after["state"], "GameOver");
        Shot(driver, "revive-toast");
        return;
    }

    // The advertisement counts down over everything; only it takes a tap, and the music waits.
    json showing = Dump(driver);
    EXPECT_EQ(showing["ads"]["showing"], "rewarded");
    EXPECT_EQ(showing["ads"]["secondsLeft"], 5);
    EXPECT_TRUE(Lists(showing["buttons"], "HouseAd/Skip"));
    EXPECT_FALSE(Lists(showing["buttons"], "HouseAd/Close"));
    EXPECT_FALSE(Lists(showing["buttons"], kRevive));
    EXPECT_TRUE(MusicPaused());
    Run(driver, "wait 2");
    Shot(driver, "revive-ad");
    EXPECT_EQ(Dump(driver)["ads"]["secondsLeft"], 3);
    Run(driver, "wait 3");
    showing = Dump(driver);
    EXPECT_EQ(showing["ads"]["secondsLeft"], 0);
    EXPECT_TRUE(Lists(showing["buttons"], "HouseAd/Close"));
    Shot(driver, "revive-ad-rewarded");

    Run(driver, "tap HouseAd/Close");
    Run(driver, "wait 0.5");
    Run(driver, "settle");
    const json revived = Dump(driver);
    EXPECT_TRUE(revived["ads"]["showing"].is_null());
    EXPECT_EQ(revived["state"], "Start");
    EXPECT_FALSE(Lists(revived["buttons"], kRevive));
    // The tray is as it was before the last three taps: no longer full.
    EXPECT_LT(revived["tray"].size(), 7u) << revived["tray"];
    EXPECT_EQ(TileCount(revived), TileCount(lost) + 3);
    EXPECT_EQ(revived["prefs"]["ShowVideoAdNum"], 1);
    EXPECT_FALSE(MusicPaused());
    Shot(driver, "revive-board");
    // And the level plays on.
    const std::size_t tiles = TileCount(revived);
    for (std::size_t g = 0; g < revived["board"].size() && TileCount(Dump(driver)) == tiles; ++g)
        for (const json& tile : revived["board"][g])
            if (!tile["cover"].get<bool>()) {
                Run(driver,
                    fmt::format("tap-tile {} {} {}", g, tile["x"].get<float>(), tile["y"].get<float>()));
                Run(driver, "settle");
                break;
            }
    EXPECT_EQ(TileCount(Dump(driver)), tiles - 1);
}

INSTANTIATE_TEST_SUITE_P(Ads, Revive, ::testing::Values(true, false),
                         [](const auto& shown) { return shown.param ? "HouseAds" : "AdsNever"; });
