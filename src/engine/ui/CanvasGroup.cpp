/*
 * Answers alpha and interaction queries by walking from a node up to the root through its enabled
 * groups.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace pv {

void CanvasGroup::SetAlpha(float alpha) {
    // NaN becomes 0, since clamp would pass it on.
    m_alpha = std::clamp(alpha == alpha ? alpha : 0.0f, 0.0f, 1.0f);
}

bool CanvasGroup::AllowsRaycast(Vec2 /*worldPoint*/) const {
    return m_blocksRaycasts;
}

float CanvasGroup::EffectiveAlpha(const Node* node) {
    float alpha = 1;
    for (const Node* n = node; n; n = n->Parent())
        for (const auto& c : n->Components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->IsActiveAndEnabled()) {
                alpha *= g->m_alpha;
                // Returns after multiplying, so the group's own alpha still counts: 0.5 inside an
                // ignored 0.4 gives 0.5, not 0.2.
                if (g->m_ignoreParentGroups) return alpha;
            }
    return alpha;
}

bool CanvasGroup::IsInteractable(const Node* node) {
    for (const Node* n = node; n; n = n->Parent())
        for (const auto& c : n->Components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->IsActiveAndEnabled()) {
                // Tested before the ignore flag, so a group that is switched off blocks its
                // subtree even when it ignores its parents.
                if (!g->m_interactable) return false;
                if (g->m_ignoreParentGroups) return true;
            }
    return true;
}

} // namespace pv
