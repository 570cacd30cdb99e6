#pragma once
// A slow wobble of the node's scale, like a jelly: the buttons a player should press next carry it.
// It runs while the node is active, forwards then backwards without end, and stops at scale 1.

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace pv {

class JellyAnimition : public Component {
public:
    static constexpr float Duration = 6.0f;
    static constexpr float Strength = 0.15f;
    static constexpr int Vibrato = 2;
    static constexpr float Randomness = 20.0f;

    void OnEnable() override;
    void OnDisable() override;

private:
    TweenPtr m_shake;
};

} // namespace pv
