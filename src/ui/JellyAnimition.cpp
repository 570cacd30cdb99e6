/*
 * Loops a shake of the node's scale from enable to disable.
 */
#include "ui/JellyAnimition.h"

#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"

namespace pv {

void JellyAnimition::OnEnable() {
    Node* node = GetNode();
    // Other tweens on the node end first, so the shake starts from scale 1.
    Tweens::Kill(node);
    node->localScale = Vec3::One();
    m_shake = Tweens::ShakeScale(node, Duration, Strength, Vibrato, Randomness, true);
    m_shake->SetLoops(-1, LoopType::Yoyo);
}

void JellyAnimition::OnDisable() {
    Node* node = GetNode();
    Tweens::Kill(node);
    m_shake.reset();
    node->localScale = Vec3::One();
}

} // namespace pv
