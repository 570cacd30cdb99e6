/*
 * Computes how each canvas lands in the window and keeps the enabled root canvases in a shared
 * registry. CanvasMapping does the arithmetic; Canvas caches one mapping and recomputes it when a
 * setting or the screen version changes. Enabling or disabling a root canvas updates the registry
 * and the pointer router's mapping function, then rescales the remaining canvases against the
 * first one. After that the primary canvas repeats the refresh from its LateUpdate, and the static
 * conversions go through its mapping.
 */
#include "engine/ui/Canvas.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {
constexpr Logger kLog{"Canvas"};

// Enabled root canvases, oldest first; the first is the primary one.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
std::uint64_t g_enableCounter = 0;

float AtLeastOne(float v) {
    return v >= 1 ? v : 1;
} // NaN too

} // namespace

// --- mapping -----------------------------------------------------------------------------------

CanvasMapping CanvasMapping::Compute(Vec2 reference, float match, CanvasScaleMode mode, Vec2 windowPoints,
                                     Vec2 drawablePixels) {
    CanvasMapping m;
    m.reference = {AtLeastOne(reference.x), AtLeastOne(reference.y)};
    m.window = {windowPoints.x > 0 ? windowPoints.x : 0, windowPoints.y > 0 ? windowPoints.y : 0};
    // Each axis falls back to a ratio of 1 when either size is missing, which also avoids a
    // division by zero.
    m.pixelRatio = {m.window.x > 0 && drawablePixels.x > 0 ? drawablePixels.x / m.window.x : 1,
                    m.window.y > 0 && drawablePixels.y > 0 ? drawablePixels.y / m.window.y : 1};
    // Must return before the logarithms below, as log2(0) is minus infinity. Callers test for a
    // scale of 0 before they divide by it.
    if (m.window.x <= 0 || m.window.y <= 0) {
        m.scale = 0;
        return m;
    }
    const float sx = m.window.x / m.reference.x, sy = m.window.y / m.reference.y;
    switch (mode) {
    case CanvasScaleMode::MatchWidthOrHeight: {
        const float t = std::clamp(match, 0.0f, 1.0f);
        // Blending exponents treats halving and doubling as equal steps: with sx = 0.5, sy = 2 and
        // a match of 0.5 the scale is 1, where a plain average would give 1.25.
        m.scale = std::exp2(std::log2(sx) + (std::log2(sy) - std::log2(sx)) * t);
        break;
    }
    case CanvasScaleMode::Fit:
        m.scale = std::min(sx, sy);
        break;
    case CanvasScaleMode::Fill:
        m.scale = std::max(sx, sy);
        break;
    }
    return m;
}

Vec2 CanvasMapping::CanvasToScreen(Vec2 c) const {
    // The minus sign flips the y axis. In a 540 x 960 window at scale 0.5 the canvas corner (540,
    // 960) lands at (540, 0), the top right.
    return {window.x / 2 + c.x * scale, window.y / 2 - c.y * scale};
}

Vec2 CanvasMapping::ScreenToCanvas(Vec2 s) const {
    if (!(scale > 0)) return {};
    return {(s.x - window.x / 2) / scale, (window.y / 2 - s.y) / scale};
}

Vec2 CanvasMapping::CanvasToPixels(Vec2 c) const {
    return Vec2::Scale(CanvasToScreen(c), pixelRatio);
}

PixelRect CanvasMapping::ViewportPixels() const {
    if (!(scale > 0)) return {};
    if (!clipToCanvas) {
        const Vec2 size = Vec2::Scale(window, pixelRatio);
        return {0, 0, static_cast<int>(std::ceil(size.x)), static_cast<int>(std::ceil(size.y))};
    }
    const Vec2 topLeft = CanvasToPixels({-reference.x / 2, reference.y / 2});
    const Vec2 bottomRight = CanvasToPixels({reference.x / 2, -reference.y / 2});
    const Vec2 size = Vec2::Scale(window, pixelRatio);
    // Rounds outwards so that partly covered pixels are kept, but the 0.001 margin stops float
    // error from adding a whole pixel: 99.9996 becomes 100, not 99. A 1080 x 1920 canvas fitted
    // into 1920 x 1080 pixels at ratio 1 has scale 0.5625 and spans x from 656.25 to 1263.75,
    // giving x0 = 656 and a width of 608.
    const float x0 = std::clamp(std::floor(topLeft.x + 0.001f), 0.0f, size.x);
    const float y0 = std::clamp(std::floor(topLeft.y + 0.001f), 0.0f, size.y);
    const float x1 = std::clamp(std::ceil(bottomRight.x - 0.001f), 0.0f, size.x);
    const float y1 = std::clamp(std::ceil(bottomRight.y - 0.001f), 0.0f, size.y);
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

float CanvasMapping::CoverFactor() const {
    if (!(scale > 0)) return 1;
    // The same fitted canvas is 607.5 points wide in a 1920 point window, so the factor is about
    // 3.16.
    const float factor = std::max(window.x / (reference.x * scale), window.y / (reference.y * scale));
    return factor > 1 ? factor : 1;
}

// --- component ---------------------------------------------------------------------------------

void Canvas::SetReferenceResolution(Vec2 reference) {
    if (!(reference.x >= 1) || !(reference.y >= 1))
        kLog.Debug("reference {}x{} raised to at least one unit per side", reference.x, reference.y);
    m_reference = {AtLeastOne(reference.x), AtLeastOne(reference.y)};
    m_settingsChanged = true;
}

void Canvas::SetMatchWidthOrHeight(float match) {
    // The self-comparison is false only for NaN, which becomes 0 here because clamp would let it
    // through.
    m_match = std::clamp(match == match ? match : 0.0f, 0.0f, 1.0f);
    m_settingsChanged = true;
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
    m_mode = mode;
    m_settingsChanged = true;
}

void Canvas::SetClipsToCanvas(bool clip) {
    m_clipToCanvas = clip;
    m_settingsChanged = true;
}

const CanvasMapping& Canvas::Mapping() {
    // Cheap to call repeatedly: while neither the settings nor the screen version change, the
    // cached mapping is returned.
    if (!m_settingsChanged && m_mappedScreen == Screen::Version()) return m_mapping;
    CanvasMapping next =
        CanvasMapping::Compute(m_reference, m_match, m_mode, Screen::Size(), Screen::PixelSize());
    next.clipToCanvas = m_clipToCanvas;
    // A minimised window has no area: keep drawing and mapping as before until it comes back.
    if (next.scale > 0) {
        m_mapping = next;
    } else {
        // Only the reference and the clip flag are taken over; scale, window and pixel ratio stay
        // those of the last usable window, so the stored scale remains above 0.
        m_mapping.reference = next.reference;
        m_mapping.clipToCanvas = next.clipToCanvas;
    }
    m_mappedScreen = Screen::Version();
    m_settingsChanged = false;
    return m_mapping;
}

bool Canvas::IsRootCanvas() const {
    const Node* n = GetNode();
    // The walk starts at the parent, so the node's own canvas does not count against it.
    for (const Node* p = n ? n->Parent() : nullptr; p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return n != nullptr;
}

void Canvas::ApplyToNode(float relativeScale) {
    Node* n = GetNode();
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the full size
    // of the rect. Values set on this node from elsewhere are overwritten at each refresh.
    n->anchorMin = n->anchorMax = n->pivot = {0.5f, 0.5f};
    n->anchoredPosition = {};
    n->sizeDelta = Mapping().reference;
    n->localScale = {relativeScale, relativeScale, 1};
    n->localRotationZ = 0;
}

void Canvas::Awake() {
    // A canvas inside another one is only a marker; the outer canvas places it like any node.
    if (IsRootCanvas()) ApplyToNode(1);
}

void Canvas::OnEnable() {
    if (!IsRootCanvas()) return;
    auto& reg = Registry();
    // Keeps a canvas from being listed twice; its enable order changes only when it is really
    // added.
    if (std::find(reg.begin(), reg.end(), this) == reg.end()) {
        m_enableOrder = ++g_enableCounter;
        reg.push_back(this);
    }
    if (Engine* e = Engine::TryCurrent()) e->Pointer().SetScreenToWorld(&Canvas::ScreenToWorld);
    RefreshAll();
}

void Canvas::OnDisable() {
    auto& reg = Registry();
    // Needs no root check, since removing a canvas that is not listed does nothing. If the primary
    // one leaves, the next oldest takes its place and RefreshAll rescales the others to it.
    reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
    if (reg.empty()) {
        if (Engine* e = Engine::TryCurrent()) e->Pointer().SetScreenToWorld(nullptr);
    } else {
        RefreshAll();
    }
}

void Canvas::LateUpdate() {
    // One canvas does the work for all of them, so the refresh is not repeated for each root
    // canvas.
    if (Primary() == this) RefreshAll();
}

Canvas* Canvas::Primary() {
    auto& reg = Registry();
    return reg.empty() ? nullptr : reg.front();
}

std::vector<Canvas*> Canvas::RootCanvases() {
    // Sorts a copy: the registry must stay in enable order, because its front is the primary
    // canvas.
    std::vector<Canvas*> list = Registry();
    const Node* persistent = nullptr;
    if (Engine* e = Engine::TryCurrent()) persistent = &e->Scenes().PersistentRoot();
    auto kept = [persistent](const Canvas* c) { return persistent && c->GetNode()->IsChildOf(persistent); };
    std::stable_sort(list.begin(), list.end(), [&](const Canvas* a, const Canvas* b) {
        if (a->m_sortingOrder != b->m_sortingOrder) return a->m_sortingOrder < b->m_sortingOrder;
        const bool ka = kept(a), kb = kept(b);
        if (ka != kb) return kb; // kept nodes draw above the scene, as they also take the pointer first
        return a->m_enableOrder < b->m_enableOrder;
    });
    return list;
}

Vec2 Canvas::ScreenToWorld(Vec2 screenPoints) {
    Canvas* primary = Primary();
    return primary ? primary->Mapping().ScreenToCanvas(screenPoints) : screenPoints;
}

Vec2 Canvas::WorldToScreen(Vec2 world) {
    Canvas* primary = Primary();
    return primary ? primary->Mapping().CanvasToScreen(world) : world;
}

Vec2 Canvas::WorldToPixels(Vec2 world) {
    Canvas* primary = Primary();
    // Without a canvas, world units count as window points, so only the pixel ratio applies.
    return primary ? primary->Mapping().CanvasToPixels(world) : Vec2::Scale(world, Screen::PixelRatio());
}

void Canvas::RefreshAll() {
    Canvas* primary = Primary();
    if (!primary) return;
    const float base = primary->Mapping().scale;
    for (Canvas* c : Registry()) {
        const float own = c->Mapping().scale;
        // With the primary canvas at 0.5 and this one at 0.75, the node gets scale 1.5. The
        // primary one itself always gets 1.
        c->ApplyToNode(base > 0 && own > 0 ? own / base : 1);
    }
}

} // namespace pv
