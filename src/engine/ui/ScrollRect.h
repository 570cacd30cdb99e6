#pragma once
// A scroll view: dragging moves a content node inside a viewport, with inertia after release,
// elastic (or clamped) edges and mouse-wheel steps. Lists built on top of it read and set the
// position and listen to its changes.
//
//     auto* scroll = view->AddComponent<ScrollRect>();   // view: a touchable node (an Image)
//     scroll->SetContent(content);                       // a child of the viewport
//     scroll->SetViewport(viewport);                     // defaults to the scroll view's own node
//     scroll->SetHorizontal(false);
//     scroll->onValueChanged.AddListener([](Vec2 normalized) { ... });
//     scroll->SetVerticalNormalizedPosition(1);          // top
//     scroll->SetEnabled(false);                         // no dragging (and the glide stops)
//
// Normalized positions run 0..1 over the part of the content that does not fit: 0 is the left or
// the bottom, 1 the right or the top. Velocity is in content units per second; inertia slows it by
// the deceleration rate per second (0.135 keeps 13.5 % after one second), elastic edges pull back
// with the elasticity as their smoothing time. Movement runs on unscaled time, like touch itself.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

namespace pv {

class ScrollRect : public Component {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect();

    UiEvent<Vec2> onValueChanged;

    Node* Content() const { return m_content.Get(); }
    void SetContent(Node* content) { m_content = content; }
    // The node whose rect is the visible window; the scroll view's own node when not set.
    Node* Viewport() const;
    void SetViewport(Node* viewport) { m_viewport = viewport; }

    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool on) { m_vertical = on; }
    MovementType Movement() const { return m_movement; }
    void SetMovementType(MovementType type) { m_movement = type; }
    float Elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds > 0 ? seconds : 0; }
    bool Inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    float DecelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float rate);
    // Content units per wheel step.
    float ScrollSensitivity() const { return m_scrollSensitivity; }
    void SetScrollSensitivity(float units) { m_scrollSensitivity = units; }

    Vec2 Velocity() const { return m_velocity; }
    void SetVelocity(Vec2 velocity) { m_velocity = velocity; }
    void StopMovement() { m_velocity = {}; }
    bool IsDragging() const { return m_dragging; }

    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 Size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 position);
    void SetNormalizedAxis(float value, int axis);
    float NormalizedAxis(int axis);
    // A vector in the viewport's space as the same movement in the content's parent space.
    Vec2 ViewToParent(Vec2 v) const;
    Vec2 ParentToView(Vec2 v) const;
    void UpdatePrevData();

    NodeRef m_content;
    NodeRef m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movement = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 60;

    Vec2 m_velocity;
    bool m_dragging = false;
    bool m_scrolling = false;
    Vec2 m_pointerStartLocal;
    Vec2 m_contentStartPosition;
    Bounds m_viewBounds, m_contentBounds;
    Bounds m_prevViewBounds, m_prevContentBounds;
    Vec2 m_prevPosition;
};

} // namespace pv
