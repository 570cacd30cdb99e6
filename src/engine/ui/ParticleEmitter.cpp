/*
 * Simulates particles on the CPU and turns the living ones into quads. Play and Advance both
 * create particles through Emit, the first for the burst and the second for the rate. Update runs
 * Advance with the clock's step and marks the vertices dirty, so that OnPopulateMesh draws the new
 * state. m_wasAlive remembers that something was born whose end is still to be reported.
 */
#include "engine/ui/ParticleEmitter.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr float kPi = 3.14159265358979f;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

} // namespace

void ParticleEmitter::Awake() {
    Graphic::Awake();
    SetRaycastTarget(false);
}

void ParticleEmitter::SetSprite(std::shared_ptr<const Sprite> sprite) {
    m_sprite = std::move(sprite);
    SetVerticesDirty();
}

void ParticleEmitter::Play() {
    m_emitting = true;
    m_emitted = 0;
    m_owed = 0;
    Emit(m_settings.burst);
    // A burst alone has nothing more to emit.
    if (m_settings.rate <= 0) m_emitting = false;
    SetVerticesDirty();
}

void ParticleEmitter::Stop() {
    m_emitting = false;
}

void ParticleEmitter::Clear() {
    m_emitting = false;
    m_particles.clear();
    // With this flag down, the next Update finds no ending to report, which is what keeps
    // OnStopped silent.
    m_wasAlive = false;
    SetVerticesDirty();
}

void ParticleEmitter::OnDisable() {
    Clear();
    Graphic::OnDisable();
}

void ParticleEmitter::Emit(int count) {
    const Settings& s = m_settings;
    for (int i = 0; i < count; ++i) {
        Particle p;
        const float angle = m_random.Range(s.angleMin, s.angleMax) * kPi / 180.0f;
        const float speed =
            m_random.Range(std::min(s.speedMin, s.speedMax), std::max(s.speedMin, s.speedMax));
        const Vec2 direction{std::cos(angle), std::sin(angle)};
        p.velocity = {direction.x * speed, direction.y * speed};
        // The start is shifted along the flight direction, so particles of a spread burst move
        // straight outwards from the pivot.
        const float reach = s.spread > 0 ? m_random.Range(0.0f, s.spread) : 0.0f;
        p.position = {direction.x * reach, direction.y * reach};
        const float jitter = std::clamp(s.lifetimeJitter, 0.0f, 1.0f);
        // Lifetime 2 with jitter 0.25 gives lives from 1.5 to 2.5 seconds. The floor keeps age /
        // life in OnPopulateMesh from dividing by zero.
        p.life = std::max(0.01f, s.lifetime * (1.0f + m_random.Range(-jitter, jitter)));
        m_particles.push_back(p);
    }
    if (count > 0) m_wasAlive = true;
}

void ParticleEmitter::Advance(float dt) {
    const Settings& s = m_settings;
    if (m_emitting && s.rate > 0) {
        float span = dt;
        // Only the part of the step inside the duration earns particles: with duration 1, 0.95
        // already emitted and a step of 0.1, the span is 0.05.
        if (s.duration > 0) span = std::max(0.0f, std::min(dt, s.duration - m_emitted));
        m_emitted += dt;
        m_owed += span * s.rate;
        // Whole particles are born now and the fraction is carried over. Rate 30 at 60 frames a
        // second owes 0.5 a frame, so one is born every second frame.
        const int born = static_cast<int>(m_owed);
        m_owed -= static_cast<float>(born);
        Emit(born);
        if (s.duration > 0 && m_emitted >= s.duration) m_emitting = false;
    }
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity = {p.velocity.x + s.gravity.x * dt, p.velocity.y + s.gravity.y * dt};
        p.position = {p.position.x + p.velocity.x * dt, p.position.y + p.velocity.y * dt};
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.life; }),
                      m_particles.end());
}

void ParticleEmitter::Update() {
    if (m_particles.empty() && !m_emitting) return;
    Engine* engine = Engine::TryCurrent();
    const float dt = engine ? engine->GetClock().DeltaTime() : 0.0f;
    if (dt <= 0) return;
    Advance(dt);
    SetVerticesDirty();
    if (m_wasAlive && !IsAlive()) {
        // Cleared before the callback, so a handler that calls Play with a burst starts a run
        // whose end is reported again.
        m_wasAlive = false;
        if (OnStopped) OnStopped();
    }
}

void ParticleEmitter::OnPopulateMesh(Mesh& mesh) {
    const Color tint = GetColor();
    const Vec2 uvMin = m_sprite && !m_sprite->IsMissing() ? m_sprite->Uv({0, 0}) : Vec2{0, 0};
    const Vec2 uvMax = m_sprite && !m_sprite->IsMissing() ? m_sprite->Uv({1, 1}) : Vec2{1, 1};
    for (const Particle& p : m_particles) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const float size = std::max(0.0f, Lerp(m_settings.startSize, m_settings.endSize, t));
        Color c = Lerp(m_settings.startColor, m_settings.endColor, t);
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        const float h = size / 2;
        mesh.AddRect({p.position.x - h, p.position.y - h, size, size}, ToRgba8(c), uvMin, uvMax);
    }
}

} // namespace pv
