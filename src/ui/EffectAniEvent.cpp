/*
 * Passes two end-of-effect signals on to optional callbacks, each given this node; an unset
 * callback is skipped.
 */
#include "ui/EffectAniEvent.h"

#include "engine/scene/Node.h"
#include "engine/ui/ParticleEmitter.h"

namespace pv {

void EffectAniEvent::Awake() {
    if (auto* emitter = GetNode()->GetComponent<ParticleEmitter>()) {
        // The emitter keeps the lambda, so it holds a checked reference: a stop after this
        // component is gone does nothing.
        const ComponentRef<EffectAniEvent> self(this);
        emitter->OnStopped = [self] {
            if (EffectAniEvent* relay = self.Get()) relay->OnParticleSystemStopped();
        };
    }
}

void EffectAniEvent::OnParticleSystemStopped() {
    if (HandleParticleSystemStoppedEvent) HandleParticleSystemStoppedEvent(GetNode());
}

void EffectAniEvent::OnAnimatonCompleted() {
    if (HandleAnimatonCompletedEvent) HandleAnimatonCompletedEvent(GetNode());
}

} // namespace pv
