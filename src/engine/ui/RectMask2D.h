#pragma once
// Clips its subtree to its own rect, as scroll views need: descendants draw only inside it (the
// renderer gets the rectangle as a clip, and graphics wholly outside are skipped) and receive the
// pointer only where it lies inside. Nested masks intersect.
//
//     Node* viewport = Node::Create("Viewport", scroll);
//     viewport->AddComponent<RectMask2D>();
//
// The clip is the axis-aligned box around the rect in world space, so a rotated mask clips to the
// box around it.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace pv {

class RectMask2D : public Component {
public:
    bool AllowsRaycast(Vec2 worldPoint) const override;
    // The clipping box in world units.
    Rect WorldClipRect() const;
};

} // namespace pv
