#pragma once
// The root of an interface tree: a portrait canvas of a reference size (1080 x 1920 by default),
// scaled into the window and letter-boxed. The canvas node's rect is the reference size with the
// origin at its centre, y up; its descendants are laid out in canvas units and drawn by the scene
// renderer.
//
//     Node* root = Node::Create("Canvas");
//     auto* canvas = root->AddComponent<Canvas>();
//     canvas->SetMatchWidthOrHeight(1);          // follow the window's height
//     Vec2 world = Canvas::ScreenToWorld({x, y}); // what the pointer router does with input
//
// Scaling (MatchWidthOrHeight): scale = 2 ^ lerp(log2(w / refW), log2(h / refH), match), so 0 follows
// the width, 1 the height and values between blend them on a log scale. Fit shows the whole canvas
// (bars on two sides), Fill covers the whole window (the canvas is cut on two sides). The canvas is
// centred; window area outside it is left as bars, canvas area outside the window is not drawn.
// A canvas that does not clip to itself (SetClipsToCanvas(false)) draws up to the window's edges,
// so parts laid out past its rectangle on purpose (a ScreenCover backdrop) fill the bars.
//
// World space is the canvas space of the primary canvas (the first root canvas enabled). Every other
// root canvas is scaled relative to it, so one pointer mapping serves all of them. While a root
// canvas is enabled the pointer router maps window points through it. Root canvases belong at the
// top level of their scene (or of the kept nodes): the canvas owns its node's rect and scale.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "platform/Renderer.h"

#include <cstdint>
#include <vector>

namespace pv {

enum class CanvasScaleMode { MatchWidthOrHeight, Fit, Fill };

// Where a canvas lands in the window; pure arithmetic, no state.
struct CanvasMapping {
    Vec2 reference{1080, 1920}; // canvas units
    Vec2 window{1080, 1920};    // window points
    Vec2 pixelRatio{1, 1};      // drawable pixels per point
    float scale = 1;            // window points per canvas unit; 0 while the window has no area
    bool clipToCanvas = true;   // drawing stops at the canvas's edges; off: at the window's

    static CanvasMapping Compute(Vec2 reference, float match, CanvasScaleMode mode, Vec2 windowPoints,
                                 Vec2 drawablePixels);

    // Canvas units (origin at the canvas centre, y up) to window points (origin top-left, y down).
    Vec2 CanvasToScreen(Vec2 canvas) const;
    // The inverse; the canvas centre while the window has no area.
    Vec2 ScreenToCanvas(Vec2 screen) const;
    // Canvas units to drawable pixels.
    Vec2 CanvasToPixels(Vec2 canvas) const;
    // The canvas rectangle on the window, cut to the window, in drawable pixels; the whole window
    // when the canvas does not clip to itself.
    PixelRect ViewportPixels() const;
    // How many times the canvas's reference size covers the whole window in each direction (at
    // least 1: a fitted canvas answers its bars' share, a filling one 1); 1 without a window.
    float CoverFactor() const;
};

class Canvas : public Component {
public:
    Vec2 ReferenceResolution() const { return m_reference; }
    // Each side at least one unit.
    void SetReferenceResolution(Vec2 reference);
    float MatchWidthOrHeight() const { return m_match; }
    // Clamped to 0..1.
    void SetMatchWidthOrHeight(float match);
    CanvasScaleMode ScaleMode() const { return m_mode; }
    void SetScaleMode(CanvasScaleMode mode);
    // On by default: nothing of the canvas is drawn in its bars.
    bool ClipsToCanvas() const { return m_clipToCanvas; }
    void SetClipsToCanvas(bool clip);
    // Root canvases draw in ascending order (ties: the active scene's below kept nodes, then by age).
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // The mapping for the current screen size; a window without area keeps the last usable one.
    const CanvasMapping& Mapping();
    float ScaleFactor() { return Mapping().scale; }
    bool IsRootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // --- every root canvas ---
    static Canvas* Primary();
    // Enabled root canvases in drawing order.
    static std::vector<Canvas*> RootCanvases();
    // Window points to world units (the primary canvas's units); unchanged without a canvas.
    static Vec2 ScreenToWorld(Vec2 screenPoints);
    // World units to window points / drawable pixels.
    static Vec2 WorldToScreen(Vec2 world);
    static Vec2 WorldToPixels(Vec2 world);
    // Brings every root canvas up to the current screen: mappings, node rects and relative scales.
    static void RefreshAll();

private:
    void ApplyToNode(float relativeScale);

    Vec2 m_reference{1080, 1920};
    float m_match = 0;
    CanvasScaleMode m_mode = CanvasScaleMode::MatchWidthOrHeight;
    int m_sortingOrder = 0;
    bool m_clipToCanvas = true;
    CanvasMapping m_mapping;
    std::uint64_t m_mappedScreen = 0;
    bool m_settingsChanged = true;
    std::uint64_t m_enableOrder = 0;
};

} // namespace pv
