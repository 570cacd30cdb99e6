/*
 * Builds the tweens that animate node properties, jumps, shakes and getter/setter pairs. A
 * property factory wraps the node in a small accessor with Get and Set and hands it to ValueTween;
 * jumps and shakes are Tween subclasses that read their start in Startup and write in Apply. Node
 * tweens are bound to their node before Register passes them to the current manager, because they
 * hold it as a raw pointer and rely on the manager's check that the target is alive. Bad arguments
 * give a killed tween that is never registered, so callers get a non-null result either way.
 */
#include "engine/tween/Tweens.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pv {
namespace {
constexpr Logger kLog{"Tweens"};
constexpr float kPi = 3.14159265358979323846f;

// --- node properties ---------------------------------------------------------------------------
// Axis tweens write only their axis, so an x and a y tween on one node add up.

struct LocalPosition {
    Node* n;
    Vec3 Get() const { return n->LocalPosition(); }
    void Set(Vec3 v) const { n->SetLocalPosition(v); }
};
// The whole position is read anew on each write, so what others did to y and z since the last step
// is kept.
struct LocalPositionX {
    Node* n;
    float Get() const { return n->LocalPosition().x; }
    void Set(float v) const {
        Vec3 p = n->LocalPosition();
        p.x = v;
        n->SetLocalPosition(p);
    }
};
struct LocalPositionY {
    Node* n;
    float Get() const { return n->LocalPosition().y; }
    void Set(float v) const {
        Vec3 p = n->LocalPosition();
        p.y = v;
        n->SetLocalPosition(p);
    }
};
struct WorldPosition {
    Node* n;
    Vec3 Get() const { return n->WorldPosition(); }
    void Set(Vec3 v) const { n->SetWorldPosition(v); }
};
struct AnchoredPosition {
    Node* n;
    Vec2 Get() const { return n->anchoredPosition; }
    void Set(Vec2 v) const { n->anchoredPosition = v; }
};
struct AnchoredPositionX {
    Node* n;
    float Get() const { return n->anchoredPosition.x; }
    void Set(float v) const { n->anchoredPosition.x = v; }
};
struct AnchoredPositionY {
    Node* n;
    float Get() const { return n->anchoredPosition.y; }
    void Set(float v) const { n->anchoredPosition.y = v; }
};
struct LocalScale {
    Node* n;
    Vec3 Get() const { return n->localScale; }
    void Set(Vec3 v) const { n->localScale = v; }
};
struct LocalScaleX {
    Node* n;
    float Get() const { return n->localScale.x; }
    void Set(float v) const { n->localScale.x = v; }
};
struct LocalScaleY {
    Node* n;
    float Get() const { return n->localScale.y; }
    void Set(float v) const { n->localScale.y = v; }
};

// fmod keeps the sign of its input, hence the added turn: -90 becomes 270, and 450 becomes 90.
float Normalize360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    return d;
}
// Takes off the nearest number of whole turns: 270 becomes -90 and -340 becomes 20. Halves round
// away from zero, so exactly 180 comes out as -180.
float Wrap180(float degrees) {
    return degrees - 360.0f * std::round(degrees / 360.0f);
}

// Turns a node about z. The mode matters only in Resolve, which may shift the start before the
// values are interpolated.
struct RotationZ {
    Node* n;
    RotateMode mode;
    // The angle is read between 0 and 360, whatever turns were wound up before.
    float Get() const { return Normalize360(n->localRotationZ); }
    void Set(float v) const { n->localRotationZ = v; }
    // From 350 to 10 the difference of -340 wraps to 20, so the start becomes -10 and the node
    // turns 20 degrees forward instead of 340 back. In any other mode both ends stay as they are.
    // For exactly half a turn, 0 to 180, the wrap gives -180, so the start becomes 360 and the
    // angle runs downward.
    void Resolve(float& start, float& end, bool) const {
        // The shortest way: keep the end exact, move the start by whole turns.
        if (mode == RotateMode::Fast) start = end - Wrap180(end - start);
    }
};

// Both functions must be set, as calling an empty std::function throws; the To factories check
// this before building one.
template <class V> struct Function {
    std::function<V()> get;
    std::function<void(V)> set;
    V Get() const { return get(); }
    void Set(V v) const { set(v); }
};

// The accessor keeps a raw Node pointer. SetTarget gets a Node* here and so picks the overload
// that watches the node, which ends the tween once the node is gone.
template <class V, class Access> TweenPtr NodeTween(Node* node, V to, float duration, Access access) {
    auto tween = std::make_shared<ValueTween<V, Access>>(access, to, duration);
    tween->SetTarget(node);
    return tween;
}

// A tween that never plays: the answer to bad arguments.
class DeadTween final : public Tween {
public:
    DeadTween() : Tween(0) {}
};

// --- jump --------------------------------------------------------------------------------------

class JumpTween final : public Tween {
public:
    // Expects at least one jump; the factories raise smaller counts. MakeFrom is not overridden,
    // so a jump cannot be played with From.
    JumpTween(Node* node, bool world, Vec3 to, float power, int jumps, float duration)
        : Tween(duration), m_node(node), m_world(world), m_to(to), m_power(power), m_jumps(jumps) {}

protected:
    // The start is read here and not in the constructor, so a delayed jump leaves from wherever
    // the node is by then. When relative, m_to is an offset: a start x of 1 and a given x of 2 end
    // at 3.
    bool Startup() override {
        m_start = Read();
        m_end = IsRelative() ? m_start + m_to : m_to;
        return true;
    }
    bool Apply(float progress) override {
        // The path is fixed (straight line plus parabolic hops); the ease only sets the pace along it.
        const float e = Eased(progress);
        Vec3 p = Vec3::Lerp(m_start, m_end, e);
        // The whole part of hops counts finished jumps and f is the place inside the current one.
        // With 2 jumps and e = 0.25, f is 0.5 and the lift is m_power * 4 * 0.25, the full height;
        // at e = 0.5, f is 0 and the node touches the line.
        const float hops = e * static_cast<float>(m_jumps);
        const float f = hops - std::floor(hops);
        // An ease that overshoots takes e out of 0..1, where no hop is added. The lift comes on
        // top of the line's own y.
        if (e > 0 && e < 1) p.y += m_power * 4.0f * f * (1.0f - f);
        Write(p);
        return true;
    }

private:
    Vec3 Read() const { return m_world ? m_node->WorldPosition() : m_node->LocalPosition(); }
    void Write(Vec3 p) const {
        if (m_world)
            m_node->SetWorldPosition(p);
        else
            m_node->SetLocalPosition(p);
    }

    Node* m_node;
    bool m_world;
    // The end point, or the offset from the start when the tween is relative; Startup turns it
    // into m_end.
    Vec3 m_to;
    float m_power;
    int m_jumps;
    Vec3 m_start;
    Vec3 m_end;
};

// --- shake -------------------------------------------------------------------------------------

enum class Shaken { Scale, LocalPosition, AnchorPos };

// Shakes draw from a source of their own: an animation must never shift the game's seeded draws.
Random& ShakeRandom() {
    // One generator with a fixed seed serves all shakes, so the offsets a shake gets depend on the
    // shakes that started before it.
    static Random random{0x5a4e'7e11ULL};
    return random;
}

class ShakeTween final : public Tween {
public:
    // vibrato is the number of legs per second. randomness is in degrees, the most a leg may stray
    // from the direction opposite to the last one: 0 swings along a single line, 180 allows every
    // direction.
    ShakeTween(Node* node, Shaken what, float duration, Vec3 strength, int vibrato, float randomness,
               bool fadeOut)
        : Tween(duration), m_node(node), m_what(what), m_strength(strength), m_vibrato(std::max(vibrato, 1)),
          m_randomness(std::clamp(randomness, 0.0f, 180.0f)), m_fadeOut(fadeOut) {}

protected:
    bool Startup() override {
        m_base = Read();
        // Equal legs between random offsets, each leg eased on its own; the last offset is zero.
        const int legs =
            std::max(2, static_cast<int>(static_cast<float>(m_vibrato) * static_cast<float>(m_duration)));
        // A vibrato of 10 over 0.5 seconds gives 5 legs and 6 points. Very short shakes are raised
        // to 2 legs, since with one leg both ends would be zero and nothing would move. All points
        // start as zero, and the loop below leaves the first and last alone so that the shake
        // begins and ends on m_base.
        m_points.assign(static_cast<std::size_t>(legs) + 1, Vec3{});
        // Has to be a reference: a copy would leave the shared generator where it was, and the
        // next shake would repeat these draws.
        Random& rnd = ShakeRandom();
        float angle = rnd.Range(0.0f, 360.0f);
        for (int i = 1; i < legs; ++i) {
            // Each offset points roughly away from the one before. From 30 degrees with a draw of
            // 20 the angle becomes -130, which is 20 past the opposite direction; cos and sin need
            // no normalizing.
            if (i > 1) angle = angle - 180.0f + rnd.Range(-m_randomness, m_randomness);
            // With 5 legs the factors for points 1 to 4 are 0.8, 0.6, 0.4 and 0.2, leading evenly
            // to the zero at the end.
            const float fade = m_fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(legs) : 1.0f;
            const float rad = angle * kPi / 180.0f;
            // The angle places x and y on an ellipse with the strengths as radii, while z has a
            // draw of its own. That draw is made even when the z strength is 0, so strength does
            // not change how many numbers a shake uses.
            m_points[static_cast<std::size_t>(i)] =
                Vec3{std::cos(rad) * m_strength.x, std::sin(rad) * m_strength.y,
                     rnd.Range(-1.0f, 1.0f) * m_strength.z} *
                fade;
        }
        return true;
    }
    bool Apply(float progress) override {
        // Without at least two points there is no leg, and the unsigned legs - 1 below would wrap
        // around.
        if (m_points.size() < 2) return true;
        const std::size_t legs = m_points.size() - 1;
        const float x = progress * static_cast<float>(legs);
        // With 5 legs, progress 0.5 gives x = 2.5: leg 2, halfway. At progress 1, x is 5 and the
        // index is held at 4, so f becomes 1 and the last point, zero, is reached without reading
        // past the end.
        const std::size_t i = std::min(static_cast<std::size_t>(std::max(x, 0.0f)), legs - 1);
        const float f = std::clamp(x - static_cast<float>(i), 0.0f, 1.0f);
        // Writes base plus offset rather than adding to the current value, so errors cannot pile
        // up, but other changes to the same property are overwritten while the shake runs.
        Write(m_base + Vec3::Lerp(m_points[i], m_points[i + 1], Eased(f)));
        return true;
    }

private:
    Vec3 Read() const {
        switch (m_what) {
        case Shaken::Scale:
            return m_node->localScale;
        case Shaken::LocalPosition:
            return m_node->LocalPosition();
        case Shaken::AnchorPos:
            // The Vec2 widens to a Vec3 here and Write passes only XY back, so z never reaches the
            // node.
            return m_node->anchoredPosition;
        }
        // Reached only by a value outside the enumerators.
        return {};
    }
    void Write(Vec3 v) const {
        switch (m_what) {
        case Shaken::Scale:
            m_node->localScale = v;
            return;
        case Shaken::LocalPosition:
            m_node->SetLocalPosition(v);
            return;
        case Shaken::AnchorPos:
            m_node->anchoredPosition = v.XY();
            return;
        }
    }

    Node* m_node;
    Shaken m_what;
    Vec3 m_strength;
    int m_vibrato;
    float m_randomness;
    bool m_fadeOut;
    Vec3 m_base;
    std::vector<Vec3> m_points; // offsets from the base, first and last zero
};

TweenPtr MakeShake(Node* node, Shaken what, float duration, Vec3 strength, int vibrato, float randomness,
                   bool fadeOut) {
    auto tween = std::make_shared<ShakeTween>(node, what, duration, strength, vibrato, randomness, fadeOut);
    tween->SetTarget(node);
    return tween;
}

} // namespace

// --- plumbing ----------------------------------------------------------------------------------

TweenPtr Tweens::Register(TweenPtr tween) {
    // Nothing plays yet: the first step comes with a later Update, which leaves the caller time to
    // chain settings that must be made before the start.
    TweenManager::Current().Add(tween);
    return tween;
}

TweenPtr Tweens::Dead(const char* factory) {
    kLog.Error("{}: no target; nothing is animated", factory);
    auto tween = std::make_shared<DeadTween>();
    // Killed before anyone sees it and never given to the manager, so it stays inactive while the
    // caller can still chain settings on it.
    tween->Kill();
    return tween;
}

// --- rect transform ----------------------------------------------------------------------------

TweenPtr Tweens::LocalMove(Node* node, Vec3 to, float duration) {
    // The check has to come first, as the accessors use the node without testing it.
    if (!node) return Dead("LocalMove");
    return Register(NodeTween(node, to, duration, LocalPosition{node}));
}

TweenPtr Tweens::LocalMoveX(Node* node, float to, float duration) {
    if (!node) return Dead("LocalMoveX");
    return Register(NodeTween(node, to, duration, LocalPositionX{node}));
}

TweenPtr Tweens::LocalMoveY(Node* node, float to, float duration) {
    if (!node) return Dead("LocalMoveY");
    return Register(NodeTween(node, to, duration, LocalPositionY{node}));
}

TweenPtr Tweens::Move(Node* node, Vec3 to, float duration) {
    if (!node) return Dead("Move");
    return Register(NodeTween(node, to, duration, WorldPosition{node}));
}

TweenPtr Tweens::AnchorPos(Node* node, Vec2 to, float duration) {
    if (!node) return Dead("AnchorPos");
    return Register(NodeTween(node, to, duration, AnchoredPosition{node}));
}

TweenPtr Tweens::AnchorPosX(Node* node, float to, float duration) {
    if (!node) return Dead("AnchorPosX");
    return Register(NodeTween(node, to, duration, AnchoredPositionX{node}));
}

TweenPtr Tweens::AnchorPosY(Node* node, float to, float duration) {
    if (!node) return Dead("AnchorPosY");
    return Register(NodeTween(node, to, duration, AnchoredPositionY{node}));
}

TweenPtr Tweens::Scale(Node* node, float to, float duration) {
    // Sets z as well as x and y; a null node is caught by the overload it forwards to.
    return Scale(node, Vec3{to, to, to}, duration);
}

TweenPtr Tweens::Scale(Node* node, Vec3 to, float duration) {
    if (!node) return Dead("Scale");
    return Register(NodeTween(node, to, duration, LocalScale{node}));
}

TweenPtr Tweens::ScaleX(Node* node, float to, float duration) {
    if (!node) return Dead("ScaleX");
    return Register(NodeTween(node, to, duration, LocalScaleX{node}));
}

TweenPtr Tweens::ScaleY(Node* node, float to, float duration) {
    if (!node) return Dead("ScaleY");
    return Register(NodeTween(node, to, duration, LocalScaleY{node}));
}

TweenPtr Tweens::RotateZ(Node* node, float degrees, float duration, RotateMode mode) {
    if (!node) return Dead("RotateZ");
    return Register(NodeTween(node, degrees, duration, RotationZ{node, mode}));
}

TweenPtr Tweens::Jump(Node* node, Vec3 to, float jumpPower, int numJumps, float duration) {
    if (!node) return Dead("Jump");
    // A count of 0 would make hops zero throughout and flatten the jump into a plain move, so it
    // is raised to 1.
    auto tween = std::make_shared<JumpTween>(node, false, to, jumpPower, std::max(numJumps, 1), duration);
    tween->SetTarget(node);
    return Register(tween);
}

TweenPtr Tweens::WorldJump(Node* node, Vec3 to, float jumpPower, int numJumps, float duration) {
    if (!node) return Dead("WorldJump");
    auto tween = std::make_shared<JumpTween>(node, true, to, jumpPower, std::max(numJumps, 1), duration);
    tween->SetTarget(node);
    return Register(tween);
}

TweenPtr Tweens::ShakeScale(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                            bool fadeOut) {
    if (!node) return Dead("ShakeScale");
    return Register(MakeShake(node, Shaken::Scale, duration, strength, vibrato, randomness, fadeOut));
}

TweenPtr Tweens::ShakeScale(Node* node, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
    return ShakeScale(node, duration, Vec3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

TweenPtr Tweens::ShakeLocalPosition(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                                    bool fadeOut) {
    if (!node) return Dead("ShakeLocalPosition");
    return Register(MakeShake(node, Shaken::LocalPosition, duration, strength, vibrato, randomness, fadeOut));
}

TweenPtr Tweens::ShakeLocalPosition(Node* node, float duration, float strength, int vibrato, float randomness,
                                    bool fadeOut) {
    // z gets no strength, so a single number shakes the node in its xy plane only, unlike
    // ShakeScale, which spreads it over all three axes.
    return ShakeLocalPosition(node, duration, Vec3{strength, strength, 0}, vibrato, randomness, fadeOut);
}

TweenPtr Tweens::ShakeAnchorPos(Node* node, float duration, Vec2 strength, int vibrato, float randomness,
                                bool fadeOut) {
    if (!node) return Dead("ShakeAnchorPos");
    return Register(MakeShake(node, Shaken::AnchorPos, duration, Vec3{strength.x, strength.y, 0}, vibrato,
                              randomness, fadeOut));
}

TweenPtr Tweens::ShakeAnchorPos(Node* node, float duration, float strength, int vibrato, float randomness,
                                bool fadeOut) {
    return ShakeAnchorPos(node, duration, Vec2{strength, strength}, vibrato, randomness, fadeOut);
}

// --- anything ----------------------------------------------------------------------------------

namespace {
// The target arrives as a const void*, so it serves as a key for KillTarget and is not watched,
// even if it points to a node. Whatever the functions use must outlive the tween or kill it first.
// With a null target KillTarget cannot reach the tween.
template <class V>
TweenPtr MakeFunctionTween(std::function<V()> getter, std::function<void(V)> setter, V to, float duration,
                           const void* target) {
    auto tween = std::make_shared<ValueTween<V, Function<V>>>(
        Function<V>{std::move(getter), std::move(setter)}, to, duration);
    tween->SetTarget(target);
    return tween;
}
} // namespace

TweenPtr Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration, const void* target) {
    if (!getter || !setter) return Dead("To");
    return Register(MakeFunctionTween(std::move(getter), std::move(setter), to, duration, target));
}

TweenPtr Tweens::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration,
                    const void* target) {
    if (!getter || !setter) return Dead("To");
    return Register(MakeFunctionTween(std::move(getter), std::move(setter), to, duration, target));
}

TweenPtr Tweens::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration,
                    const void* target) {
    if (!getter || !setter) return Dead("To");
    return Register(MakeFunctionTween(std::move(getter), std::move(setter), to, duration, target));
}

SequencePtr Tweens::Sequence() {
    // The name is qualified because inside Tweens a plain Sequence means this function.
    auto sequence = std::make_shared<pv::Sequence>();
    // Calls Add directly because Register returns a TweenPtr, which would lose the sequence type
    // the caller needs.
    TweenManager::Current().Add(sequence);
    return sequence;
}

} // namespace pv
