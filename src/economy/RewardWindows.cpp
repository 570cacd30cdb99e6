/*
 * Hands one template table and one font to the Register method of each reward panel in turn; a new
 * panel of this kind needs its own call here to be included.
 */
#include "economy/RewardWindows.h"

#include "economy/AdRewardPanel.h"
#include "economy/CashRewardPanel.h"
#include "economy/DailyRewardPanel.h"
#include "economy/GiftRewardPanel.h"
#include "economy/ShopPanel.h"
#include "economy/TurnTablePanel.h"

namespace pv {

void RegisterRewardWindows(Templates& templates, const std::shared_ptr<Font>& font) {
    GiftRewardPanel::Register(templates, font);
    DailyRewardPanel::Register(templates, font);
    ShopPanel::Register(templates, font);
    AdRewardPanel::Register(templates, font);
    TurnTablePanel::Register(templates, font);
    CashRewardPanel::Register(templates, font);
}

} // namespace pv
