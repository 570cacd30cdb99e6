#pragma once
// A one-off burst of sparkles for a celebration (a completed level's gift, a gift opening, the
// wheel's prize): a particle emitter on a new node that removes itself when its last spark is gone.
//
//     SparkleBurst::Make(prizeNode);                       // 24 golden sparks round its centre
//     SparkleBurst::Configure(*emitter, 40);               // the same look on an emitter of a template
//     SparkleBurst::Celebrate(resultPage, prizePosition);  // sparks, then glints, fading out together

#include "engine/base/Math.h"

namespace pv {

class Node;
class ParticleEmitter;

struct SparkleBurst {
    // Gives `emitter` the sparkle look and a burst of `count`.
    static void Configure(ParticleEmitter& emitter, int count = 24);
    // Makes the burst under `parent` at `position` and plays it; the node goes when it is over.
    static Node* Make(Node* parent, Vec2 position = {}, int count = 24);
    // A prize coming out (a gift opened, the wheel's prize): the burst, then glints drifting down
    // round it for a while; after CelebrationFadeAt seconds a ParticleSystemFade takes everything
    // out together over CelebrationFade, and the node goes when its last glint has.
    static Node* Celebrate(Node* parent, Vec2 position = {}, int count = 32);
    static constexpr float CelebrationFadeAt = 0.9f;
    static constexpr float CelebrationFade = 0.5f;
};

} // namespace pv
