/*
 * Builds short-lived sparkle effects in code: emitter settings are filled in, and an
 * EffectAniEvent on the emitter's node destroys the effect when the particles stop. Configure
 * holds the shared look, which Make puts on a single node. Celebrate starts from the same look,
 * changes two values, and adds a second emitter of slower glints and a timed fade over both.
 * Handlers are set before Play, so a stop can't come before there is something to receive it.
 */
#include "ui/SparkleBurst.h"

#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ParticleEmitter.h"
#include "ui/EffectAniEvent.h"
#include "ui/ParticleSystemFade.h"
#include "ui/ViewBuilder.h"

namespace pv {

void SparkleBurst::Configure(ParticleEmitter& emitter, int count) {
    // The whole config is assigned, so any field not named here returns to its default, whatever
    // the emitter had before. The end colour has zero alpha, so sparks fade as they shrink.
    emitter.Config() = {.burst = count,
                        .lifetime = 0.9f,
                        .lifetimeJitter = 0.3f,
                        .speedMin = 260,
                        .speedMax = 620,
                        .gravity = {0, -700},
                        .startSize = 44,
                        .endSize = 8,
                        .startColor = Color::Rgba8(0xFF, 0xE0, 0x6A),
                        .endColor = Color::Rgba8(0xFF, 0x8A, 0x1C, 0x00),
                        .spread = 20};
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

namespace {

// Small white-gold glints that drift down after the burst, a few at a time.
void ConfigureGlints(ParticleEmitter& emitter) {
    // 36 a second for 1.1 seconds makes about 40 glints.
    emitter.Config() = {.rate = 36,
                        .duration = 1.1f,
                        .lifetime = 0.8f,
                        .lifetimeJitter = 0.25f,
                        .speedMin = 40,
                        .speedMax = 160,
                        .gravity = {0, -260},
                        .startSize = 34,
                        .endSize = 6,
                        .startColor = Color::Rgba8(0xFF, 0xFF, 0xF0),
                        .endColor = Color::Rgba8(0xFF, 0xC8, 0x40, 0x00),
                        .spread = 170};
    emitter.SetSprite(ViewBuilder::FindSprite("sparkle"));
}

} // namespace

Node* SparkleBurst::Celebrate(Node* parent, Vec2 position, int count) {
    Node* node = ViewBuilder::Place("Celebration", parent, position, {0, 0});
    // The glints first, so the burst flies over them.
    Node* glints = ViewBuilder::Place("Glints", node, {}, {0, 0});
    auto* drift = glints->AddComponent<ParticleEmitter>();
    ConfigureGlints(*drift);
    auto* relay = glints->AddComponent<EffectAniEvent>();
    // The relay sits on the glints because they outlast the sparks: they are still being emitted
    // at 1.1 seconds, when a 0.9 second spark is nominally over. Destroying the parent takes both
    // emitters and the fade with it.
    relay->HandleParticleSystemStoppedEvent = [](Node* done) { Node::Destroy(done->Parent()); };
    Node* sparks = ViewBuilder::Place("Sparks", node, {}, {0, 0});
    auto* burst = sparks->AddComponent<ParticleEmitter>();
    // Must come before the two overrides below, since Configure would reset them: 60 replaces a
    // start size of 44, and 760 a top speed of 620.
    Configure(*burst, count);
    // A prize is bigger news than a spark of the tray: larger, further.
    burst->Config().startSize = 60;
    burst->Config().speedMax = 760;

    auto* fade = node->AddComponent<ParticleSystemFade>();
    // The callback keeps a reference and looks it up when it fires, because the node may be
    // destroyed during the wait.
    const ComponentRef<ParticleSystemFade> fader(fade);
    auto later = Tweens::Sequence();
    later->AppendInterval(CelebrationFadeAt).AppendCallback([fader] {
        if (ParticleSystemFade* f = fader.Get()) f->FadeOut(0, CelebrationFade);
    });
    later->SetTarget(node);
    drift->Play();
    burst->Play();
    return node;
}

} // namespace pv
