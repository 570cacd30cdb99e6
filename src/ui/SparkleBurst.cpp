#include "ui/SparkleBurst.h"

#include "engine/scene/Node.h"
#include "engine/ui/ParticleEmitter.h"
#include "ui/EffectAniEvent.h"
#include "ui/ViewBuilder.h"

namespace pv {

void SparkleBurst::Configure(ParticleEmitter& emitter, int count) {
    ParticleEmitter::Settings& s = emitter.Config();
    s.burst = count;
    s.rate = 0;
    s.lifetime = 0.9f;
    s.lifetimeJitter = 0.3f;
    s.speedMin = 260;
    s.speedMax = 620;
    s.gravity = {0, -700};
    s.startSize = 44;
    s.endSize = 8;
    s.startColor = Color::Rgba8(0xFF, 0xE0, 0x6A);
    s.endColor = Color::Rgba8(0xFF, 0x8A, 0x1C, 0x00);
    s.spread = 20;
    emitter.SetSprite(ViewBuilder::FindSprite("sparkle"));
}

Node* SparkleBurst::Make(Node* parent, Vec2 position, int count) {
    Node* node = ViewBuilder::Place("SparkleBurst", parent, position, {0, 0});
    auto* emitter = node->AddComponent<ParticleEmitter>();
    Configure(*emitter, count);
    auto* relay = node->AddComponent<EffectAniEvent>();
    relay->HandleParticleSystemStoppedEvent = [](Node* done) { Node::Destroy(done); };
    emitter->Play();
    return node;
}

} // namespace pv
