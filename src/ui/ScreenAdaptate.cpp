/*
 * Compares the screen's shape with the canvas's reference shape on start and sets the canvas's
 * match value to one of its two ends.
 */
#include "ui/ScreenAdaptate.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace pv {

void ScreenAdaptate::AutoSetAdaptate() {
    Canvas* canvas = GetNode()->GetComponent<Canvas>();
    // Also keeps the division below from meeting a zero height.
    if (!canvas || !(Screen::Height() > 0)) return;
    const Vec2 reference = canvas->ReferenceResolution();
    if (!(reference.y > 0)) return;
    const float ratio = Screen::Width() / Screen::Height();
    canvas->SetMatchWidthOrHeight(ratio < reference.x / reference.y ? 1.0f : 0.0f);
}

} // namespace pv
