#pragma once
// One alpha, touch and interaction switch for a whole subtree (a window, a toast, a prize group).
// Alphas of nested groups multiply, unless a group ignores the groups above it.
//
//     auto* group = window->AddComponent<CanvasGroup>();
//     group->SetAlpha(0.5f);               // what fade tweens drive
//     group->SetBlocksRaycasts(false);     // touches pass through the subtree to what lies below
//     group->SetInteractable(false);       // buttons below ignore clicks
//
// A disabled group has no effect.

#include "engine/scene/Component.h"

namespace pv {

class CanvasGroup : public Component {
public:
    float Alpha() const { return m_alpha; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }
    bool IgnoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { m_ignoreParentGroups = on; }

    bool AllowsRaycast(Vec2 worldPoint) const override;

    // The alpha all groups from `node` upwards give it (1 with none).
    static float EffectiveAlpha(const Node* node);
    // Whether the groups from `node` upwards let it be used.
    static bool IsInteractable(const Node* node);

private:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace pv
