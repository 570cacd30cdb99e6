#include "app/ShippedWindows.h"
#include "engine/res/Templates.h"
#include "ui/GDPRDialog.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

// Every path the game hands to the window manager: a missing template means a tap that opens
// nothing (and a reward that is never shown).
TEST(ShippedWindows, EveryWindowTheGameOpensHasATemplate) {
    Templates templates;
    RegisterShippedWindows(templates, nullptr);
    for (const char* path :
         {UIPath::ExplorePanel, UIPath::ThemePanel, UIPath::ShopPanel, UIPath::SettingPanel,
          UIPath::AdRewardPanel, UIPath::GiftRewardPanel, UIPath::TipsPanel, UIPath::TurnTablePanel,
          UIPath::DailyRewardPanel, UIPath::CashRewardPanel, GDPRDialog::Path}) {
        EXPECT_TRUE(templates.Has(path)) << path;
    }
}

} // namespace
} // namespace pv
