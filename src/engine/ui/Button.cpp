/*
 * Turns pointer events into a press effect on the node's scale and passes clicks on to onClick.
 * The handlers steer the flags: m_held follows the press, and m_shrunk says that m_restScale holds
 * the scale to go back to. ShowPressed shrinks at once, while Release either restores at once or
 * leaves the way back to Update.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace pv {
namespace {

Vec3 Lerp3(Vec3 a, Vec3 b, float t) {
    return Vec3::Lerp(a, b, t);
}

float OutQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}

} // namespace

Button::Button() {
    ListenPointer({PointerEventType::Down, PointerEventType::Up, PointerEventType::Enter,
                   PointerEventType::Exit, PointerEventType::Click});
}

void Button::SetInteractable(bool on) {
    m_interactable = on;
    if (!on && m_shrunk) Release(false);
}

bool Button::IsInteractable() const {
    return m_interactable && IsActiveAndEnabled() && CanvasGroup::IsInteractable(GetNode());
}

void Button::ShowPressed() {
    Node* n = GetNode();
    // Read only from an unshrunk node: a press during the release animation would otherwise store
    // a half-shrunken scale as the resting one.
    if (!m_shrunk) m_restScale = n->localScale;
    m_shrunk = true;
    m_releasing = false;
    n->localScale = {m_restScale.x * m_pressedScale, m_restScale.y * m_pressedScale, m_restScale.z};
}

void Button::Release(bool animate) {
    if (!m_shrunk) return;
    if (animate && m_releaseDuration > 0) {
        m_releasing = true;
        m_releaseElapsed = 0;
        return;
    }
    GetNode()->localScale = m_restScale;
    m_shrunk = false;
    m_releasing = false;
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    m_held = true;
    ShowPressed();
}

void Button::OnPointerUp(PointerEventData&) {
    m_held = false;
    Release(true);
}

void Button::OnPointerEnter(PointerEventData&) {
    // Sliding back onto the button that took the press shows it pressed again.
    if (m_held && IsInteractable()) ShowPressed();
}

void Button::OnPointerExit(PointerEventData&) {
    // m_held stays set, so OnPointerEnter can shrink the button again during the same press.
    if (m_held) Release(true);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::Update() {
    if (!m_releasing) return;
    m_releaseElapsed += Engine::Current().GetClock().UnscaledDeltaTime();
    const float t = std::min(1.0f, m_releaseElapsed / m_releaseDuration);
    const Vec3 pressed{m_restScale.x * m_pressedScale, m_restScale.y * m_pressedScale, m_restScale.z};
    // Eased from the pressed scale: 0.05 s into a 0.1 s release, t is 0.5 and OutQuad gives 0.75,
    // three quarters of the way back.
    GetNode()->localScale = Lerp3(pressed, m_restScale, OutQuad(t));
    if (t >= 1) Release(false);
}

void Button::OnDisable() {
    // A window closed during a press must not keep a shrunken button.
    m_held = false;
    Release(false);
}

} // namespace pv
