// No picture is decoded on the main thread while the shipped game plays: the game screen is built
// from pictures decoded during the loading bar, the theme window from pictures decoded while the
// settings window that leads to it is open, and a background picked there is decoded off the main
// thread while the game screen keeps showing the old one.

#include "GameDriverFixture.h"
#include "core/GameController.h"
#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "engine/res/Resources.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "ui/ThemeChildItem.h"
#include "ui/ThemePanel.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

class MainThreadDecodes : public test::GameDriverFixture {
protected:
    MainThreadDecodes() : GameDriverFixture(7) {}

    static std::size_t Decodes() { return Resources::Current().MainThreadDecodes(); }
    static std::string BackgroundShown() {
        GameController* game = GameController::Instance();
        Image* background = game ? game->BackgroundImage.Get() : nullptr;
        return background && background->GetSprite() ? background->GetSprite()->name : std::string("none");
    }
};

TEST_F(MainThreadDecodes, NoneFromStartThroughTheThemeWindowAPickedBackgroundAndARestart) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 2.1");
    ASSERT_EQ(Run(driver, "dump -")["scene"], "Game");
    EXPECT_EQ(Decodes(), 0u) << "the loading screen or the game screen decoded a picture on the main thread";
    const int shown = PlayerDataModule::Instance().BackgroundTheme();
    EXPECT_EQ(BackgroundShown(), DataManager::BackgroundKey(shown))
        << "the game screen came up without its background";

    UIManager::Instance().ShowUI(UIPath::SettingPanel);
    Run(driver, "wait 0.5");
    UIManager::Instance().ShowUI(UIPath::ThemePanel);
    Run(driver, "wait 0.5");
    UIBase* window = UIManager::Instance().GetUI(UIPath::ThemePanel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Decodes(), 0u) << "the theme window decoded its pictures on the main thread";
    // Every preview and thumbnail is drawn: none of them waits for a picture.
    std::vector<ThemeChildItem*> sets;
    window->GetNode()->GetComponentsInChildren(sets);
    ASSERT_EQ(sets.size(), static_cast<std::size_t>(DataManager::kThemeCount));
    for (ThemeChildItem* set : sets) {
        const Image* icon = set->LevelIcon.Get();
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->GetSprite() && !icon->GetSprite()->IsMissing()) << "tile set " << set->themeId;
    }
    std::vector<Image*> images;
    window->GetNode()->GetComponentsInChildren(images);
    int thumbnails = 0;
    for (const Image* image : images) {
        if (image->GetNode()->Name() != "Picture") continue;
        ++thumbnails;
        EXPECT_TRUE(image->GetSprite() && !image->GetSprite()->IsMissing())
            << "background cell " << image->GetNode()->Parent()->Name();
    }
    EXPECT_EQ(thumbnails, ThemePanel::kBackgroundCells);

    // The pick shows the old picture until the new one is decoded, then the new one.
    const int picked = (shown + 3) % ThemePanel::kBackgroundCells;
    window->GetNode()->GetComponent<ThemePanel>()->SelectBackGroundTheme(picked);
    EXPECT_EQ(BackgroundShown(), DataManager::BackgroundKey(shown));
    Run(driver, "wait 0.1");
    EXPECT_EQ(BackgroundShown(), DataManager::BackgroundKey(picked));
    EXPECT_EQ(Decodes(), 0u) << "the picked background was decoded on the main thread";

    Run(driver, "restart");
    Run(driver, "wait 2.1");
    ASSERT_EQ(Run(driver, "dump -")["scene"], "Game");
    EXPECT_EQ(BackgroundShown(), DataManager::BackgroundKey(picked));
    EXPECT_EQ(Decodes(), 0u) << "the restarted game decoded a picture on the main thread";
}

} // namespace
