/*
 * Moves a content node behind a viewport by drag, wheel, inertia and spring. Edges are compared in
 * the viewport's space while the content's position lives in its parent's space, so ViewToParent
 * and ParentToView convert each difference between them. UpdateBounds must run before
 * CalculateOffset, which reads the stored bounds to find how far the content must move back to
 * meet an edge. Input handlers place the content at once; LateUpdate then adds spring and inertia,
 * measures drag speed and reports changes.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv {
namespace {

float Axis(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void SetAxis(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

// How far content dragged past an edge by `overStretching` actually moves: less and less the
// further it goes, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float sign = overStretching < 0 ? -1.0f : 1.0f;
    // In a view of 1000, a stretch of 100 shows as about 52 and one of 1000 as about 355.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// Critically damped spring towards `target` (Game Programming Gems 4, 1.10).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Both sides are true when a higher target was overshot, and both false when a lower one was
    // reached or passed. Either way the spring lands on the target and stops.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

} // namespace

ScrollRect::ScrollRect() {
    ListenPointer({PointerEventType::BeginDrag, PointerEventType::Drag, PointerEventType::EndDrag,
                   PointerEventType::Scroll});
}

Node* ScrollRect::Viewport() const {
    Node* v = m_viewport.Get();
    return v ? v : GetNode();
}

void ScrollRect::SetDecelerationRate(float rate) {
    m_decelerationRate = std::clamp(rate, 0.0f, 1.0f);
}

// Converts a movement, not a point. If the parent is drawn at twice the viewport's scale, 10 units
// in the view are 5 in the parent. With the viewport as parent the two spaces are the same.
Vec2 ScrollRect::ViewToParent(Vec2 v) const {
    Node* content = m_content.Get();
    Node* parent = content ? content->Parent() : nullptr;
    if (!parent || parent == Viewport()) return v;
    const Affine2D toParent = parent->WorldMatrix().Inverse() * Viewport()->WorldMatrix();
    return toParent.ApplyVector(v);
}

Vec2 ScrollRect::ParentToView(Vec2 v) const {
    Node* content = m_content.Get();
    Node* parent = content ? content->Parent() : nullptr;
    if (!parent || parent == Viewport()) return v;
    const Affine2D toView = Viewport()->WorldMatrix().Inverse() * parent->WorldMatrix();
    return toView.ApplyVector(v);
}

void ScrollRect::UpdateBounds() {
    Node* view = Viewport();
    const Rect vr = view->LocalRect();
    m_viewBounds = {vr.Min(), vr.Max()};
    Node* content = m_content.Get();
    if (!content) {
        m_contentBounds = {};
        return;
    }
    // The content's corners seen from the viewport.
    const Affine2D toView = view->WorldMatrix().Inverse() * content->WorldMatrix();
    const Rect cr = content->LocalRect();
    const Vec2 corners[4] = {toView.Apply(cr.Min()), toView.Apply({cr.x + cr.width, cr.y}),
                             toView.Apply(cr.Max()), toView.Apply({cr.x, cr.y + cr.height})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view behaves as if it filled it, anchored by its pivot, so a short
    // list stays put at its top instead of floating.
    Vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
    // Content 300 high in a view of 500 with pivot y 1 has an excess of 200: the centre goes down
    // by 100 and the height becomes 500, so the top edge stays where it was.
    const Vec2 excess = m_viewBounds.Size() - size;
    if (excess.x > 0) {
        centre.x -= excess.x * (content->pivot.x - 0.5f);
        size.x = m_viewBounds.Size().x;
    }
    if (excess.y > 0) {
        centre.y -= excess.y * (content->pivot.y - 0.5f);
        size.y = m_viewBounds.Size().y;
    }
    m_contentBounds = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that closes a gap at an edge after the content has moved by `delta`, both
// in view space. A view from 0 to 100 with content from 20 to 220 gives -20. UpdateBounds makes
// content at least as large as the view, so beyond rounding no axis has a gap at both ends.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (m_movement == MovementType::Unrestricted) return offset;
    Vec2 lo = m_contentBounds.min, hi = m_contentBounds.max;
    if (m_horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        const float minOffset = m_viewBounds.min.x - lo.x, maxOffset = m_viewBounds.max.x - hi.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        const float minOffset = m_viewBounds.min.y - lo.y, maxOffset = m_viewBounds.max.y - hi.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    Node* content = m_content.Get();
    if (!content) return;
    if (!m_horizontal) position.x = content->anchoredPosition.x;
    if (!m_vertical) position.y = content->anchoredPosition.y;
    if (position == content->anchoredPosition) return;
    content->anchoredPosition = position;
    // Later steps in the same frame, such as the change test in LateUpdate, need bounds that match
    // the new position.
    UpdateBounds();
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!m_content || !IsActiveAndEnabled()) return;
    UpdateBounds();
    // The pointer is kept in the viewport's space, which stays still while the content moves under
    // it.
    m_pointerStartLocal = Viewport()->WorldToLocal(data.position);
    m_contentStartPosition = m_content->anchoredPosition;
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Node* content = m_content.Get();
    if (!m_dragging || !content || !IsActiveAndEnabled()) return;
    UpdateBounds();
    const Vec2 local = Viewport()->WorldToLocal(data.position);
    // Worked out from the start of the drag rather than step by step, so rounding does not add up
    // and the content returns to the finger after an overshoot.
    Vec2 position = m_contentStartPosition + ViewToParent(local - m_pointerStartLocal);
    // The bounds describe the content where it is now, so the offset is asked for the move from
    // there, not from the start of the drag.
    const Vec2 offset = CalculateOffset(ParentToView(position - content->anchoredPosition));
    // This puts the content exactly on the edge. Elastic movement then gives back a damped part of
    // the overshoot, since the offset and the rubber have the same sign.
    position += ViewToParent(offset);
    if (m_movement == MovementType::Elastic) {
        Vec2 rubber;
        if (offset.x != 0) rubber.x = RubberDelta(offset.x, m_viewBounds.Size().x);
        if (offset.y != 0) rubber.y = RubberDelta(offset.y, m_viewBounds.Size().y);
        position -= ViewToParent(rubber);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    Node* content = m_content.Get();
    if (!content || !IsActiveAndEnabled()) return;
    UpdateBounds();
    // Wheel steps count up when turned away from the user and when pushed to the right; the view
    // then moves up or right, so the content moves the other way. Turned towards the user or pushed
    // right, a list that scrolls along one axis only moves forward along it (down, or right).
    Vec2 delta{-data.scrollDelta.x, -data.scrollDelta.y};
    if (m_vertical && !m_horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = -delta.x;
        delta.x = 0;
    }
    if (m_horizontal && !m_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = -delta.y;
        delta.y = 0;
    }
    Vec2 position = content->anchoredPosition + ViewToParent(delta * m_scrollSensitivity);
    // Only clamped content is stopped at the edge here. Elastic content may pass it and is pulled
    // back by LateUpdate.
    if (m_movement == MovementType::Clamped)
        position += ViewToParent(CalculateOffset(ParentToView(position - content->anchoredPosition)));
    SetContentAnchoredPosition(position);
    // Holds until the end of the next LateUpdate, where it makes the spring three times slower so
    // that it does not fight the wheel.
    m_scrolling = true;
}

void ScrollRect::OnEnable() {
    // Takes the present state as the baseline, so LateUpdate reports only what changes after
    // enabling.
    UpdateBounds();
    UpdatePrevData();
}

void ScrollRect::OnDisable() {
    // A drag cut short by disabling must not go on when the component is enabled again, and no
    // leftover speed may move the content then.
    m_dragging = false;
    m_scrolling = false;
    m_velocity = {};
}

void ScrollRect::UpdatePrevData() {
    Node* content = m_content.Get();
    m_prevPosition = content ? content->anchoredPosition : Vec2{};
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
}

void ScrollRect::LateUpdate() {
    Node* content = m_content.Get();
    if (!content) return;
    UpdateBounds();
    const float dt = Engine::Current().GetClock().UnscaledDeltaTime();
    const Vec2 offset = CalculateOffset({});
    if (dt > 0 && !m_dragging && (offset != Vec2{} || m_velocity != Vec2{})) {
        Vec2 position = content->anchoredPosition;
        // Springs and inertia work in the viewport's space, where the edges are.
        const Vec2 viewOffset = offset;
        Vec2 viewVelocity = ParentToView(m_velocity);
        Vec2 move;
        for (int axis = 0; axis < 2; ++axis) {
            float speed = Axis(viewVelocity, axis);
            const float off = Axis(viewOffset, axis);
            if (m_movement == MovementType::Elastic && off != 0) {
                const float smoothTime = m_scrolling ? m_elasticity * 3 : m_elasticity;
                // Solved as a distance from 0 to the offset, so the result is this frame's move.
                // `speed` is updated in place and carries into the next frame.
                SetAxis(move, axis, SmoothDamp(0, off, speed, smoothTime, dt));
                if (std::fabs(speed) < 1) speed = 0;
            } else if (m_inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.25, a speed of 1000 is 500 after half a second. Below 1 unit a second it is
                // cut to 0, as the decay alone would never end.
                speed *= std::pow(m_decelerationRate, dt);
                if (std::fabs(speed) < 1) speed = 0;
                SetAxis(move, axis, speed * dt);
            } else {
                speed = 0;
            }
            SetAxis(viewVelocity, axis, speed);
        }
        m_velocity = ViewToParent(viewVelocity);
        position += ViewToParent(move);
        // Inertia may have carried the content past an edge within this step.
        if (m_movement == MovementType::Clamped)
            position += ViewToParent(CalculateOffset(ParentToView(position - content->anchoredPosition)));
        SetContentAnchoredPosition(position);
    }
    if (dt > 0 && m_dragging && m_inertia) {
        // Speed is sampled during the drag so that the content coasts after release. Blending
        // evens out jerky input: a step of 0.02 s takes one fifth of the new value. A finger held
        // still brings the speed down again.
        const Vec2 fresh = (content->anchoredPosition - m_prevPosition) / dt;
        m_velocity = Vec2::Lerp(m_velocity, fresh, std::min(1.0f, dt * 10));
    }
    if (m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
        content->anchoredPosition != m_prevPosition) {
        // Stored before the listeners run, so content moved by a listener counts as a new change
        // in the next LateUpdate.
        UpdatePrevData();
        onValueChanged.Invoke(NormalizedPosition());
    }
    m_scrolling = false;
}

float ScrollRect::NormalizedAxis(int axis) {
    UpdateBounds();
    const float contentSize = Axis(m_contentBounds.Size(), axis), viewSize = Axis(m_viewBounds.Size(), axis);
    const float viewMin = Axis(m_viewBounds.min, axis), contentMin = Axis(m_contentBounds.min, axis);
    // With nothing hidden there is no range to divide by, so the answer is just 0 or 1.
    if (contentSize - viewSize <= 0.001f) return viewMin > contentMin + 0.001f ? 1.0f : 0.0f;
    // A view starting at 0 with size 100 and content starting at -150 with size 400 give 150 / 300
    // = 0.5. At 1 the content's upper end meets the view's upper end.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::HorizontalNormalizedPosition() {
    return NormalizedAxis(0);
}
float ScrollRect::VerticalNormalizedPosition() {
    return NormalizedAxis(1);
}
Vec2 ScrollRect::NormalizedPosition() {
    return {NormalizedAxis(0), NormalizedAxis(1)};
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetNormalizedAxis(position.x, 0);
    SetNormalizedAxis(position.y, 1);
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
    Node* content = m_content.Get();
    // Only NaN differs from itself; it would spoil the position for good.
    if (!content || value != value) return;
    UpdateBounds();
    const float hidden = Axis(m_contentBounds.Size(), axis) - Axis(m_viewBounds.Size(), axis);
    // The inverse of NormalizedAxis: value 0.5 with 300 hidden puts the content's start 150 before
    // the view's. Values outside 0 to 1 are not limited and place it past an edge.
    const float wantedMin = Axis(m_viewBounds.min, axis) - value * hidden;
    Vec2 viewDelta;
    SetAxis(viewDelta, axis, wantedMin - Axis(m_contentBounds.min, axis));
    if (std::fabs(Axis(viewDelta, axis)) <= 0.01f) return;
    content->anchoredPosition += ViewToParent(viewDelta);
    // Otherwise inertia would carry the content away from the requested place. The listeners hear
    // of the move in the next LateUpdate.
    SetAxis(m_velocity, axis, 0);
    UpdateBounds();
}

} // namespace pv
