/*
 * Folds the node's four transformed corners into one upright world box and tests pointer positions
 * against it.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

namespace pv {

bool RectMask2D::AllowsRaycast(Vec2 worldPoint) const {
    return WorldClipRect().Contains(worldPoint);
}

Rect RectMask2D::WorldClipRect() const {
    const Node* n = GetNode();
    if (!n) return {};
    const Affine2D m = n->WorldMatrix();
    const Rect r = n->LocalRect();
    // All four corners are needed once the node is turned: a 100 x 100 rect at 45 degrees gives a
    // box about 141 on a side.
    const Vec2 corners[4] = {m.Apply(r.Min()), m.Apply({r.x + r.width, r.y}), m.Apply(r.Max()),
                             m.Apply({r.x, r.y + r.height})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

} // namespace pv
