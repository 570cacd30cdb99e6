#pragma once
// A small particle system drawn as one interface graphic: every particle is a quad of the
// emitter's sprite (or a plain square without one), so a burst batches with the rest of the atlas
// into the same draw call. Particles are born at the node's pivot, fly out at a random angle and
// speed, fall under gravity, and grow or shrink and change colour over their life. The emitter
// moves them in its Update and rebuilds its mesh, so frames keep being drawn while anything lives.
//
//     auto* sparks = node->AddComponent<ParticleEmitter>();
//     sparks->SetSprite(atlas.Find("sparkle"));
//     ParticleEmitter::Settings& s = sparks->Config();
//     s.burst = 24; s.lifetime = 0.9f; s.speedMin = 300; s.speedMax = 700; s.gravity = {0, -900};
//     sparks->OnStopped = [] { ... };   // the last particle has gone
//     sparks->Play();
//
// The graphic's colour tints every particle and its alpha fades them all (what ParticleSystemFade
// drives). Units are canvas units and seconds of game time.

#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <functional>
#include <memory>
#include <vector>

namespace pv {

class ParticleEmitter : public Graphic {
public:
    struct Settings {
        int burst = 0;            // particles at once when play starts
        float rate = 0;           // particles per second while emitting
        float duration = 0;       // seconds of emission by rate; 0 or less: until Stop
        float lifetime = 1;       // seconds
        float lifetimeJitter = 0; // each life is lifetime x (1 +- jitter)
        float speedMin = 100, speedMax = 200;
        float angleMin = 0, angleMax = 360; // degrees, counter-clockwise from +x
        Vec2 gravity{0, 0};                 // units per second squared
        float startSize = 24, endSize = 0;
        Color startColor = Color::White();
        Color endColor{1, 1, 1, 0};
        float spread = 0; // particles start up to this far from the pivot
    };

    struct Particle {
        Vec2 position, velocity;
        float age = 0, life = 1;
    };

    Settings& Config() { return m_settings; }
    const Settings& Config() const { return m_settings; }
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    void Seed(std::uint64_t seed) { m_random.Seed(seed); }

    // Starts emitting: the burst at once, then the rate. Playing again adds a new burst.
    void Play();
    // Stops emitting; the particles alive finish their lives.
    void Stop();
    // Takes every particle away at once, without OnStopped.
    void Clear();
    bool IsEmitting() const { return m_emitting; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return m_emitting || !m_particles.empty(); }
    const std::vector<Particle>& Particles() const { return m_particles; }

    // Called once the emitter has stopped emitting and its last particle has gone.
    std::function<void()> OnStopped;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    TextureId MainTexture() const override { return m_sprite ? m_sprite->texture : 0; }

protected:
    void OnPopulateMesh(Mesh& mesh) override;

private:
    void Emit(int count);
    void Advance(float dt);

    Settings m_settings;
    std::shared_ptr<const Sprite> m_sprite;
    std::vector<Particle> m_particles;
    Random m_random;
    bool m_emitting = false;
    bool m_wasAlive = false;
    float m_emitted = 0; // seconds of rate emission so far
    float m_owed = 0;    // fractional particles of the rate not yet born
};

} // namespace pv
