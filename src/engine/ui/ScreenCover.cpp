/*
 * Stretches the node over its parent and adds the extra size that the outermost canvas's cover
 * factor asks for.
 */
#include "engine/ui/ScreenCover.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

namespace pv {

Canvas* ScreenCover::RootCanvas() const {
    Canvas* root = nullptr;
    for (Node* n = GetNode(); n; n = n->Parent())
        if (Canvas* canvas = n->GetComponent<Canvas>()) root = canvas;
    return root;
}

void ScreenCover::Refresh() {
    Node* node = GetNode();
    Node* parent = node ? node->Parent() : nullptr;
    Canvas* canvas = RootCanvas();
    if (!parent || !canvas) return;
    const float factor = canvas->Mapping().CoverFactor();
    const Vec2 size = parent->Size();
    node->anchorMin = {0, 0};
    node->anchorMax = {1, 1};
    node->pivot = {0.5f, 0.5f};
    node->anchoredPosition = {};
    // The anchors already give the parent's size, so only the surplus is added: width 1080 at
    // factor 1.25 gets 270 more.
    node->sizeDelta = {size.x * (factor - 1), size.y * (factor - 1)};
}

} // namespace pv
