// A tile set picked in the theme window, played through the shipped game headless: the game starts
// with the player's set alone in memory, and after the pick every tile of the board shows the new
// set's faces.
#include "GameDriverFixture.h"
#include "app/ScriptDriver.h"
#include "core/Card.h"
#include "core/CardController.h"
#include "core/CardGroup.h"
#include "economy/DataManager.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

using namespace pv;

namespace {

// The tile sets whose faces the board's tiles show ("Textures/CardIcon/3/5" is set 3).
std::set<int> ShownSets() {
    std::set<int> sets;
    const CardController* board = CardController::Instance();
    if (!board) return sets;
    const std::string prefix = "Textures/CardIcon/";
    for (const auto& ref : board->CardGroupList)
        if (const CardGroup* group = ref.Get())
            for (const auto& tile : group->GetCardList()) {
                const Card* card = tile.Get();
                const Image* icon = card ? card->m_Icon.Get() : nullptr;
                const auto& face = icon ? icon->GetSprite() : nullptr;
                if (face && face->name.rfind(prefix, 0) == 0)
                    sets.insert(std::stoi(face->name.substr(prefix.size())));
            }
    return sets;
}

std::set<int> LoadedSets() {
    std::set<int> sets;
    if (const DataManager* catalogue = DataManager::Instance())
        for (int theme = 0; theme < DataManager::kThemeCount; ++theme)
            if (catalogue->ThemeLoaded(theme)) sets.insert(theme);
    return sets;
}

class TileSetChoice : public test::GameDriverFixture {
protected:
    TileSetChoice() : GameDriverFixture(7) {}
};

TEST_F(TileSetChoice, APickedSetReplacesEveryFaceOnTheBoard) {
    ScriptDriver driver(Factory());
    PlayToLevelOne(driver);
    ASSERT_EQ(ShownSets(), (std::set<int>{0}));
    EXPECT_EQ(LoadedSets(), (std::set<int>{0})) << "only the player's set is packed at start";

    for (const char* line : {"tap Game/MenuBtn", "wait 0.8", "tap UIManager/SettingPanel/Content/ThemeBtn",
                             "wait 0.8", "tap UIManager/ThemePanel/Content/ThemeBtn", "wait 0.5",
                             "tap UIManager/ThemePanel/Content/ThemeScroll/Content/ThemeItem3"})
        Run(driver, line);
    // The set comes from the loader's thread: frames go on until it is in.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ShownSets() != std::set<int>{3} && std::chrono::steady_clock::now() < limit) {
        Run(driver, "wait 0.05");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ShownSets(), (std::set<int>{3}));
    EXPECT_EQ(LoadedSets(), (std::set<int>{0, 3}));
    EXPECT_EQ(Run(driver, "dump -")["prefs"]["CurrentTheme"], 3);
}

} // namespace
