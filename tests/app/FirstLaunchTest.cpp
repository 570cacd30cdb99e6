// A first launch played through the whole game, headless: the loading bar, the guided level with its
// hand and texts, the completion screen, level 1 and the tips window; and a second launch that
// goes straight to the regular levels.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "engine/base/Random.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "ui/UIBase.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace pv;
using nlohmann::json;

namespace {

class FirstLaunch : public test::GameDriverFixture {
protected:
    FirstLaunch() : GameDriverFixture(11) {}
    static Node* Find(ScriptDriver& driver, const std::string& path) {
        return driver.Host()->GetEngine().Scenes().ActiveScene().Root().Find(path);
    }
    static bool Showing(ScriptDriver& driver, const std::string& path) {
        const Node* node = Find(driver, path);
        return node && node->ActiveInHierarchy();
    }
    static bool Lists(const json& list, const std::string& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    }
};

constexpr const char* kNextLevel = "Game/CompletePanel/Panel/SuccessObj/NextLevel";
constexpr const char* kReplay = "Game/CompletePanel/Panel/SuccessObj/SuccessRetry";

std::vector<int> Values(const json& layer) {
    std::vector<int> values;
    for (const json& tile : layer)
        values.push_back(tile["value"].get<int>());
    return values;
}

} // namespace

TEST_F(FirstLaunch, LoadingThenTheGuidedLevelThenLevelOneWithTheTipsWindow) {
    ScriptDriver driver(Factory());

    // The loading bar fills over two seconds, then the game scene comes.
    Run(driver, "wait 0.5");
    EXPECT_EQ(Run(driver, "dump -")["scene"], "Loading");
    const auto fill = [&driver] {
        const Node* bar = Find(driver, "LoadPanel/Slider/SliderImage");
        return bar ? bar->GetComponent<Image>()->FillAmount() : -1.0f;
    };
    const float early = fill();
    Run(driver, "wait 1");
    const float later = fill();
    EXPECT_GT(early, 0.0f);
    EXPECT_GT(later, early);
    EXPECT_LT(later, 1.0f);

    Run(driver, "wait 1.5");
    Run(driver, "settle");
    const json guide = Run(driver, "dump -");
    EXPECT_EQ(guide["scene"], "Game");
    EXPECT_EQ(guide["level"], -1);
    ASSERT_EQ(guide["board"].size(), 1u);
    EXPECT_EQ(Values(guide["board"][0]), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(guide["tray"], json::array({7, 6, 5, 4, 3}));
    EXPECT_TRUE(Showing(driver, "Game/GuideHand"));
    EXPECT_TRUE(Showing(driver, "Game/GuideText1"));
    EXPECT_FALSE(Showing(driver, "Game/BottomTools")) << "no props on the guided level";

    // The hand points at the last tile first; the second text comes with the first merge.
    Run(driver, "tap-tile 0 1 0");
    Run(driver, "settle");
    EXPECT_FALSE(Showing(driver, "Game/GuideText2"));
    Run(driver, "tap-tile 0 0 0");
    Run(driver, "settle");
    EXPECT_TRUE(Showing(driver, "Game/GuideText2"));
    EXPECT_FALSE(Showing(driver, "Game/GuideText1"));
    Run(driver, "tap-tile 0 -1 0");
    Run(driver, "settle");
    Run(driver, "wait 4");

    const json won = Run(driver, "dump -");
    EXPECT_EQ(won["state"], "GameOver");
    EXPECT_TRUE(Lists(won["buttons"], kNextLevel)) << won["buttons"];
    EXPECT_FALSE(Lists(won["buttons"], "Game/ShopBtn")) << "the completion screen lies over the header";
    EXPECT_FALSE(Showing(driver, kReplay)) << "the guided level cannot be replayed";

    // Level 1 (index 0) loads under the interstitial; the tips window comes one second after the
    // advertisement is closed (the game stands still under it).
    Run(driver, "tap " + std::string(kNextLevel));
    Run(driver, "wait 0.5");
    const json first = Run(driver, "dump -");
    EXPECT_EQ(first["level"], 0);
    EXPECT_EQ(first["windows"], json::array());
    EXPECT_FALSE(Showing(driver, "Game/CompletePanel"));
    EXPECT_FALSE(Showing(driver, "Game/GuideText2")) << "the guide's texts end with the guided level";
    EXPECT_FALSE(Showing(driver, "Game/GuideHand"));
    Run(driver, "wait 1");
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array());
    Run(driver, "wait 2");
    ASSERT_EQ(Run(driver, "dump -")["ads"]["showing"], "interstitial");
    Run(driver, "tap HouseAd/Close");
    Run(driver, "wait 1.1");
    EXPECT_EQ(Run(driver, "dump -")["windows"], json::array({UIPath::TipsPanel}));
}

TEST_F(FirstLaunch, ASecondLaunchSkipsTheGuidedLevel) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    Run(driver, "settle");
    ASSERT_EQ(Run(driver, "dump -")["level"], -1);

    Run(driver, "restart");
    Run(driver, "wait 3");
    Run(driver, "settle");
    const json again = Run(driver, "dump -");
    EXPECT_EQ(again["level"], 0);
    EXPECT_EQ(again["state"], "Start");
    EXPECT_FALSE(Showing(driver, "Game/GuideHand"));
    EXPECT_TRUE(Showing(driver, "Game/BottomTools"));
}
