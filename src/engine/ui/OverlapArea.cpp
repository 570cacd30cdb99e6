#include "engine/ui/OverlapArea.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

// Every live enabled area; a watcher looks through them once a frame. The lists are short (a
// wheel's pegs), so a plain scan is all it takes.
std::vector<ComponentRef<OverlapArea>>& Areas() {
    static std::vector<ComponentRef<OverlapArea>> areas;
    return areas;
}

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The span of a quad's corners along `axis`.
void Project(const Vec2 (&corners)[4], Vec2 axis, float& lo, float& hi) {
    lo = hi = Dot(corners[0], axis);
    for (int i = 1; i < 4; ++i) {
        const float v = Dot(corners[i], axis);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

bool QuadsTouch(const Vec2 (&a)[4], const Vec2 (&b)[4]) {
    // Separating axes: the edge normals of both parallelograms.
    for (const Vec2(*q)[4] : {&a, &b})
        for (int i = 0; i < 2; ++i) {
            const Vec2 edge = (*q)[i + 1] - (*q)[i];
            const Vec2 axis{-edge.y, edge.x};
            float alo, ahi, blo, bhi;
            Project(a, axis, alo, ahi);
            Project(b, axis, blo, bhi);
            if (ahi < blo || bhi < alo) return false;
        }
    return true;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).Length();
}

bool InsideQuad(Vec2 p, const Vec2 (&q)[4]) {
    // Same side of all four edges, whichever way the corners wind.
    bool neg = false, pos = false;
    for (int i = 0; i < 4; ++i) {
        const Vec2 e = q[(i + 1) % 4] - q[i];
        const Vec2 d = p - q[i];
        const float cross = e.x * d.y - e.y * d.x;
        neg |= cross < 0;
        pos |= cross > 0;
    }
    return !(neg && pos);
}

bool CircleTouchesQuad(Vec2 c, float r, const Vec2 (&q)[4]) {
    if (InsideQuad(c, q)) return true;
    for (int i = 0; i < 4; ++i)
        if (SegmentDistance(c, q[i], q[(i + 1) % 4]) <= r) return true;
    return false;
}

} // namespace

OverlapArea::Outline OverlapArea::WorldOutline() const {
    Outline o;
    const Node* node = GetNode();
    const Rect rect = node->LocalRect();
    const Affine2D world = node->WorldMatrix();
    const Vec2 centre = rect.Center();
    if (m_shape == Shape::Circle) {
        o.circle = true;
        o.centre = world.Apply(centre);
        // A non-uniform scale makes an ellipse; the circle keeps the mean of its two radii.
        o.radius = m_radius * std::sqrt(std::fabs(world.Determinant()));
        return o;
    }
    const Vec2 half = (m_size.x > 0 || m_size.y > 0) ? m_size / 2 : rect.Size() / 2;
    const Vec2 local[4] = {{centre.x - half.x, centre.y - half.y},
                           {centre.x + half.x, centre.y - half.y},
                           {centre.x + half.x, centre.y + half.y},
                           {centre.x - half.x, centre.y + half.y}};
    for (int i = 0; i < 4; ++i)
        o.corners[i] = world.Apply(local[i]);
    return o;
}

bool OverlapArea::Overlaps(const OverlapArea& other) const {
    const Outline a = WorldOutline();
    const Outline b = other.WorldOutline();
    if (a.circle && b.circle) return (a.centre - b.centre).Length() <= a.radius + b.radius;
    if (a.circle) return CircleTouchesQuad(a.centre, a.radius, b.corners);
    if (b.circle) return CircleTouchesQuad(b.centre, b.radius, a.corners);
    return QuadsTouch(a.corners, b.corners);
}

void OverlapArea::OnEnable() {
    Areas().emplace_back(this);
}

void OverlapArea::OnDisable() {
    auto& areas = Areas();
    areas.erase(std::remove_if(areas.begin(), areas.end(),
                               [this](const ComponentRef<OverlapArea>& a) { return !a || a.Get() == this; }),
                areas.end());
    Leave();
}

void OverlapArea::OnDestroy() {
    OnDisable();
}

void OverlapArea::Leave() {
    // An area that goes quiet forgets its own contacts; its watchers hear it leave at their next test.
    m_touching.clear();
}

void OverlapArea::LateUpdate() {
    if (m_watch.empty()) return;
    std::vector<ComponentRef<OverlapArea>> now;
    for (const ComponentRef<OverlapArea>& ref : Areas()) {
        OverlapArea* other = ref.Get();
        if (!other || other == this || other->GetNode()->Tag() != m_watch) continue;
        if (!other->GetNode()->ActiveInHierarchy() || !Overlaps(*other)) continue;
        now.push_back(ref);
    }
    const auto contains = [](const std::vector<ComponentRef<OverlapArea>>& list, const OverlapArea* a) {
        return std::any_of(list.begin(), list.end(), [a](const auto& r) { return r.Get() == a; });
    };
    std::vector<ComponentRef<OverlapArea>> entered, left;
    for (const auto& ref : now)
        if (!contains(m_touching, ref.Get())) entered.push_back(ref);
    for (const auto& ref : m_touching)
        if (ref && !contains(now, ref.Get())) left.push_back(ref);
    m_touching = std::move(now);
    // The callbacks may destroy either side: each is looked up again before it is called.
    for (const auto& ref : left)
        if (OverlapArea* other = ref.Get(); other && onExit) onExit(*other);
    for (const auto& ref : entered)
        if (OverlapArea* other = ref.Get(); other && onEnter) onEnter(*other);
}

} // namespace pv
