/*
 * Fills one template set by handing the caller's templates and font to four registration steps in
 * turn: cards, reward windows, the tips panel and menu windows.
 */
#include "app/ShippedWindows.h"

#include "core/CardTemplates.h"
#include "economy/RewardWindows.h"
#include "engine/render/Font.h"
#include "engine/res/Templates.h"
#include "ui/MenuWindows.h"
#include "ui/TipsPanelView.h"

namespace pv {

void RegisterShippedWindows(Templates& templates, const std::shared_ptr<Font>& font) {
    CardTemplates::Register(templates, font);
    RegisterRewardWindows(templates, font);
    TipsPanelView::Register(templates, font);
    RegisterMenuWindows(templates, font);
}

} // namespace pv
