// The floating cash button, played through the shipped game headless as tests/app/cash.script plays
// it (the cash offer closed unwatched, then the next level): through all of its pulses it stays
// inside the window and clear of the board's tiles, the header and the prop buttons, so it never
// hides a tile nor takes a tap meant for something else.
#include "GameDriverFixture.h"
#include "ScreenPicture.h"
#include "app/ScriptDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace pv;
using nlohmann::json;

namespace {

constexpr const char* kButton = "Game/BalanceObj/BalanceNewBtn";

bool Overlap(const test::PixelRect& a, const test::PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

test::PixelRect FromScreen(const json& screen) {
    return {static_cast<int>(screen["x"].get<double>()), static_cast<int>(screen["y"].get<double>()),
            static_cast<int>(screen["w"].get<double>()), static_cast<int>(screen["h"].get<double>())};
}

std::string Show(const test::PixelRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class FloatingCashButton : public test::GameDriverFixture {
protected:
    FloatingCashButton() : GameDriverFixture(7) {}
};

TEST_F(FloatingCashButton, PulsesClearOfTheBoardTheHeaderAndTheProps) {
    ScriptDriver driver(Factory());
    // The walk-through up to the button's picture; its pictures and dumps are left out.
    std::ifstream script(std::string(PV_SOURCE_DIR) + "/tests/app/cash.script");
    ASSERT_TRUE(script);
    for (std::string line; std::getline(script, line);) {
        if (line.rfind("screenshot cash-4", 0) == 0) break;
        if (line.empty() || line[0] == '#' || line.rfind("screenshot", 0) == 0 || line.rfind("dump", 0) == 0)
            continue;
        Run(driver, line);
    }

    const json state = Run(driver, "dump -");
    const int width = options.width, height = options.height;
    std::vector<std::pair<std::string, test::PixelRect>> others;
    for (const json& layer : state["board"])
        for (const json& tile : layer)
            others.emplace_back("a tile", FromScreen(tile["screen"]));
    ASSERT_FALSE(others.empty());
    // The props by where they take a tap and their count badges (their names' boxes are wider than
    // the names and reach on under the corner).
    for (const char* part :
         {"Game/BottomTools/BackPropBtn", "Game/BottomTools/TipPropBtn", "Game/BottomTools/ShufflePropBtn"})
        others.emplace_back(part, FromScreen(state["buttonRects"][part]));
    for (const char* part : {"Game/HeadTools", "Game/BalanceObj/Amount", "Game/BalanceObj/CashIcon",
                             "Game/CoinObj", "Game/TurnTableBtn", "Game/BottomTools/ShufflePropBtn/Badge",
                             "Game/BottomTools/ShufflePropBtn/ShufflePropMark"}) {
        const json inspected = Run(driver, std::string("inspect ") + part);
        if (!inspected["showing"].get<bool>()) continue;
        const test::PixelRect rect = test::ScreenPicture::RectOf(inspected);
        others.emplace_back(part, rect);
    }

    // Three pulses of 4.5 s, looked at every few frames from rest to full size and back.
    int seen = 0, rest = 0, widest = 0;
    for (int step = 0; step < 300; ++step) {
        const json inspected = Run(driver, std::string("inspect ") + kButton);
        if (!inspected["showing"].get<bool>()) break;
        ++seen;
        const test::PixelRect button = test::ScreenPicture::RectOf(inspected);
        if (seen == 1) rest = button.width;
        widest = std::max(widest, button.width);
        EXPECT_TRUE(button.x >= 0 && button.y >= 0 && button.x + button.width <= width &&
                    button.y + button.height <= height)
            << Show(button);
        for (const auto& [what, rect] : others)
            EXPECT_FALSE(Overlap(button, rect))
                << "the button at " << Show(button) << " over " << what << " at " << Show(rect);
        Run(driver, "wait 0.05");
    }
    EXPECT_GT(seen, 100) << "the button shows for its pulses";
    EXPECT_GE(widest, rest * 1.4) << "looked at in full swell, not only at rest";
}

} // namespace
