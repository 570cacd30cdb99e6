// The game screen in windows of other shapes than the phone's 9:16, played through the shipped game
// headless: the chosen background picture, and a window's dimmer over it, cover every pixel of the
// window (none is left in the bare colour the frame is cleared to), while the board, the tray and
// every button stay inside the window.
#include "GameDriverFixture.h"
#include "ScreenPicture.h"
#include "app/ScriptDriver.h"

#include <gtest/gtest.h>

#include <string>

using namespace pv;
using nlohmann::json;

namespace {

// What GameHost clears every frame to: the colour a bar beside an uncovered screen shows.
constexpr std::uint8_t kBare[3] = {16, 10, 24};

int BarePixels(const RgbaImage& picture) {
    int bare = 0;
    for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4)
        if (picture.pixels[i] == kBare[0] && picture.pixels[i + 1] == kBare[1] &&
            picture.pixels[i + 2] == kBare[2])
            ++bare;
    return bare;
}

struct Shape {
    const char* name;
    int width, height;
};

class WindowShape : public test::GameDriverFixture, public ::testing::WithParamInterface<Shape> {
protected:
    WindowShape() : GameDriverFixture(7) {
        options.width = GetParam().width;
        options.height = GetParam().height;
    }

    RgbaImage Picture(ScriptDriver& driver, const std::string& name) {
        const std::filesystem::path file = data.Path() / (name + ".png");
        Run(driver, "screenshot " + file.string());
        auto picture = test::ScreenPicture::Load(file);
        EXPECT_TRUE(picture && picture->width == GetParam().width && picture->height == GetParam().height)
            << name;
        return picture ? *picture : RgbaImage{};
    }

    // A window-point rectangle of a dump ({x, y, w, h}) inside the window.
    void ExpectInside(const json& screen, const std::string& what) {
        const double x = screen["x"], y = screen["y"], w = screen["w"], h = screen["h"];
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= GetParam().width && y + h <= GetParam().height)
            << what << " at " << screen.dump();
    }
};

TEST_P(WindowShape, BackgroundAndDimmerCoverTheWindowAndThePlayStaysInIt) {
    const int width = GetParam().width, height = GetParam().height;
    ScriptDriver driver(Factory());
    PlayToLevelOne(driver);

    const json state = Run(driver, "dump -");
    ASSERT_EQ(state["level"], 0);
    int tiles = 0;
    for (const json& layer : state["board"])
        for (const json& tile : layer) {
            ExpectInside(tile["screen"], "a tile");
            ++tiles;
        }
    EXPECT_GT(tiles, 0);
    for (const char* button : {"Game/MenuBtn", "Game/TipsBtn", "Game/ShopBtn", "Game/BottomTools/BackPropBtn",
                               "Game/BottomTools/TipPropBtn", "Game/BottomTools/ShufflePropBtn"}) {
        ASSERT_TRUE(state["buttonRects"].contains(button)) << button;
        ExpectInside(state["buttonRects"][button], button);
    }
    const test::PixelRect tray = test::ScreenPicture::RectOf(Run(driver, "inspect Game/Play/TrayArea"));
    EXPECT_GT(tray.width, 0);
    ExpectInside({{"x", tray.x}, {"y", tray.y}, {"w", tray.width}, {"h", tray.height}}, "the tray");

    // The picture itself reaches past every edge, the same picture the theme window chose.
    const json background = Run(driver, "inspect Game/BackgroundImage");
    const test::PixelRect cover = test::ScreenPicture::RectOf(background);
    EXPECT_TRUE(cover.x <= 0 && cover.y <= 0 && cover.x + cover.width >= width &&
                cover.y + cover.height >= height)
        << background.dump();
    ASSERT_EQ(background["pictures"].size(), 1u) << background.dump();
    EXPECT_EQ(background["pictures"][0].get<std::string>().rfind("Textures/Background/", 0), 0u)
        << background.dump();
    EXPECT_EQ(BarePixels(Picture(driver, "level")), 0);

    // A window's dimmer darkens all of it, bars included.
    for (const char* line : {"tap Game/MenuBtn", "wait 0.8"})
        Run(driver, line);
    ASSERT_EQ(Run(driver, "dump -")["windows"].size(), 1u);
    EXPECT_EQ(BarePixels(Picture(driver, "settings")), 0);
}

INSTANTIATE_TEST_SUITE_P(TallAndWide, WindowShape,
                         ::testing::Values(Shape{"TallPhone", 390, 844}, Shape{"Landscape", 800, 600}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             return std::string(shape.param.name);
                         });

} // namespace
