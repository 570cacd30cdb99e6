/*
 * Hands the template registry and one shared font to the four window classes, each of which has
 * its own Register function.
 */
#include "ui/MenuWindows.h"

#include "ui/ExplorePanel.h"
#include "ui/GDPRDialog.h"
#include "ui/SettingPanel.h"
#include "ui/ThemePanel.h"

namespace pv {

void RegisterMenuWindows(Templates& templates, const std::shared_ptr<Font>& font) {
    SettingPanel::Register(templates, font);
    ThemePanel::Register(templates, font);
    ExplorePanel::Register(templates, font);
    GDPRDialog::Register(templates, font);
}

} // namespace pv
