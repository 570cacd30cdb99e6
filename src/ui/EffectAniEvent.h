#pragma once
// Relays the end of an effect on its node to whoever set the callbacks: a particle emitter on the
// node that has stopped (its last particle gone), or an animation reaching its end marker.

#include "engine/scene/Component.h"

#include <functional>

namespace pv {

class EffectAniEvent : public Component {
public:
    std::function<void(Node*)> HandleParticleSystemStoppedEvent;
    std::function<void(Node*)> HandleAnimatonCompletedEvent;

    // Hooks the emitter on the node, when there is one.
    void Awake() override;
    // Called by the emitter when it stops.
    void OnParticleSystemStopped();
    // For an animation's end marker to call.
    void OnAnimatonCompleted();
};

} // namespace pv
