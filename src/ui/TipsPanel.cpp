/*
 * Wires the how-to-play window's close button to UIManager and reports to analytics that the
 * window was shown.
 */
#include "ui/TipsPanel.h"

#include "engine/ui/Button.h"
#include "services/AnalyticsManager.h"
#include "ui/UIManager.h"

namespace pv {

void TipsPanel::Start() {
    // Looked up at each click, so a click after the panel is gone does nothing.
    const ComponentRef<TipsPanel> self(this);
    if (Button* close = CloseBtn.Get())
        close->onClick.AddListener([self] {
            TipsPanel* panel = self.Get();
            if (!panel) return;
            // The button's ClickAudio plays the click.
            UIManager::Instance().CloseUI(panel);
        });
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowTipsPanel);
}

} // namespace pv
