// The light texts that sit right on the background picture, played through the shipped game
// headless on the palest background (the cherry blossoms): each one is drawn with a dark rim, so
// it stands out from the picture behind it instead of white on near-white.
#include "GameDriverFixture.h"
#include "ScreenPicture.h"
#include "app/ScriptDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

using namespace pv;
using nlohmann::json;

namespace {

constexpr int kCherryBlossoms = 3;

// The share of the region's pixels dark enough to read as a rim on a pale picture.
double DarkShare(const RgbaImage& picture, test::PixelRect region) {
    int dark = 0, all = 0;
    for (int y = std::max(region.y, 0); y < std::min(region.y + region.height, picture.height); ++y)
        for (int x = std::max(region.x, 0); x < std::min(region.x + region.width, picture.width); ++x) {
            const std::uint8_t* p = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            ++all;
            if (std::max({p[0], p[1], p[2]}) < 110) ++dark;
        }
    return all ? static_cast<double>(dark) / all : 0.0;
}

class PaleBackgroundText : public test::GameDriverFixture {
protected:
    PaleBackgroundText() : GameDriverFixture(7) {}
};

TEST_F(PaleBackgroundText, TextsOnThePictureKeepADarkRim) {
    ScriptDriver driver(Factory());
    PlayToLevelOne(driver);
    // The wheel in its cooldown shows its countdown under the button.
    Run(driver, "set-pref NextTurnTableTime \"" + std::to_string(std::time(nullptr) + 600) + "\"");
    Run(driver, "set-pref BackgroundTheme " + std::to_string(kCherryBlossoms));
    for (const char* line :
         {"restart", "wait 3", "settle", "tap UIManager/TipsPanel/Panel/CloseBtn", "wait 1"})
        Run(driver, line);

    const std::filesystem::path file = data.Path() / "pale.png";
    Run(driver, "screenshot " + file.string());
    const auto picture = test::ScreenPicture::Load(file);
    ASSERT_TRUE(picture);

    // The picture right of the last caption is pale: nothing dark there but a rim would be.
    const test::PixelRect last =
        test::ScreenPicture::RectOf(Run(driver, "inspect Game/BottomTools/ShufflePropBtn/Name"));
    ASSERT_GT(last.width, 0);
    EXPECT_LT(DarkShare(*picture, {last.x + last.width + 4, last.y, 50, last.height}), 0.01);

    const struct {
        const char* path;
        const char* text;
    } texts[] = {
        {"Game/HeadTools/Title", "Level 1"},
        {"Game/TurnTableBtn/Timer", ":"}, // the countdown, "10:00" or just under
        {"Game/BottomTools/BackPropBtn/Name", "Undo"},
        {"Game/BottomTools/TipPropBtn/Name", "Hint"},
        {"Game/BottomTools/ShufflePropBtn/Name", "Shuffle"},
    };
    for (const auto& text : texts) {
        const json inspected = Run(driver, std::string("inspect ") + text.path);
        ASSERT_TRUE(inspected["showing"].get<bool>()) << text.path;
        ASSERT_EQ(inspected["texts"].size(), 1u) << inspected.dump();
        EXPECT_NE(inspected["texts"][0].get<std::string>().find(text.text), std::string::npos)
            << inspected.dump();
        const test::PixelRect rect = test::ScreenPicture::RectOf(inspected);
        EXPECT_GT(DarkShare(*picture, rect), 0.04) << text.path << " at " << inspected["rect"].dump();
    }
}

} // namespace
