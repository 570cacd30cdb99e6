#pragma once
// A pressable element: calls its onClick listeners when a press is released over it, shrinks to 95 %
// while held and springs back (on unscaled time, so it also works while the game is paused).
//
//     auto* button = node->AddComponent<Button>();   // with an Image on the node to be touchable
//     button->onClick.AddListener([] { UIManager::Open(...); });
//     button->SetInteractable(false);
//
// A button ignores presses and clicks while it is not interactable, while it is disabled or while a
// CanvasGroup above it is not interactable.

#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

namespace pv {

class Button : public Component {
public:
    Button();

    UiEvent<> onClick;

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    // Interactable itself, active and enabled, and allowed by every CanvasGroup above.
    bool IsInteractable() const;

    float PressedScale() const { return m_pressedScale; }
    void SetPressedScale(float scale) { m_pressedScale = scale; }
    // Seconds the release takes to return to the resting scale.
    void SetReleaseDuration(float seconds) { m_releaseDuration = seconds > 0 ? seconds : 0; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void Update() override;
    void OnDisable() override;

private:
    void ShowPressed();
    void Release(bool animate);

    bool m_interactable = true;
    float m_pressedScale = 0.95f;
    float m_releaseDuration = 0.1f;
    bool m_held = false;   // the current press began on this button
    bool m_shrunk = false; // the node is not at its resting scale
    Vec3 m_restScale{1, 1, 1};
    float m_releaseElapsed = 0;
    bool m_releasing = false;
};

} // namespace pv
