#pragma once
// Factories for the tweens the game plays. Each one binds the tween to its target, hands it to the
// running engine's TweenManager and returns it already playing (from the next tween pass):
//
//     Tweens::LocalMove(card, {0, 0, 0}, 0.4f)->SetEase(Ease::OutBack).OnComplete([this] { Land(); });
//     Tweens::Kill(card);   // stop the animations of this object
//
// Values are read when the tween starts (after its delay), so a tween queued behind another one on
// the same value starts from where the first one left it. Bad arguments (no target, no accessor)
// log one line and give back a tween that is already dead, so chained calls stay harmless.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/ValueTween.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace pv {

enum class RotateMode {
    Fast,          // the shortest way round, never more than half a turn
    FastBeyond360, // exactly the angle given: 720 more is two whole turns
};

class Tweens {
public:
    // --- rect transform ---
    static TweenPtr LocalMove(Node* node, Vec3 to, float duration);
    static TweenPtr LocalMoveX(Node* node, float to, float duration);
    static TweenPtr LocalMoveY(Node* node, float to, float duration);
    // World position.
    static TweenPtr Move(Node* node, Vec3 to, float duration);
    static TweenPtr AnchorPos(Node* node, Vec2 to, float duration);
    static TweenPtr AnchorPosX(Node* node, float to, float duration);
    static TweenPtr AnchorPosY(Node* node, float to, float duration);
    // All three axes to `to`.
    static TweenPtr Scale(Node* node, float to, float duration);
    static TweenPtr Scale(Node* node, Vec3 to, float duration);
    static TweenPtr ScaleX(Node* node, float to, float duration);
    static TweenPtr ScaleY(Node* node, float to, float duration);
    // Local rotation about z, degrees counter-clockwise. Starts from the current angle taken
    // between 0 and 360; Fast ends exactly at `degrees` by the shorter way round.
    static TweenPtr RotateZ(Node* node, float degrees, float duration, RotateMode mode = RotateMode::Fast);
    // Hops along to a local position: `numJumps` arcs `jumpPower` high (y up).
    static TweenPtr Jump(Node* node, Vec3 to, float jumpPower, int numJumps, float duration);
    // The same in world space.
    static TweenPtr WorldJump(Node* node, Vec3 to, float jumpPower, int numJumps, float duration);

    // Shakes around the value at the start and comes back to it at the end. `vibrato`: moves per
    // second; `randomness` (0..180 degrees): how far each move may turn from the opposite of the
    // last one; `fadeOut`: the moves shrink towards the end.
    static TweenPtr ShakeScale(Node* node, float duration, Vec3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static TweenPtr ShakeScale(Node* node, float duration, float strength = 1, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static TweenPtr ShakeLocalPosition(Node* node, float duration, Vec3 strength, int vibrato = 10,
                                       float randomness = 90, bool fadeOut = true);
    static TweenPtr ShakeLocalPosition(Node* node, float duration, float strength = 1, int vibrato = 10,
                                       float randomness = 90, bool fadeOut = true);
    static TweenPtr ShakeAnchorPos(Node* node, float duration, Vec2 strength, int vibrato = 10,
                                   float randomness = 90, bool fadeOut = true);
    static TweenPtr ShakeAnchorPos(Node* node, float duration, float strength = 100, int vibrato = 10,
                                   float randomness = 90, bool fadeOut = true);

    // --- components and other objects with a property ---
    // T: `float Alpha() const` and `void SetAlpha(float)`.
    template <class T> static TweenPtr Fade(T* target, float to, float duration) {
        struct Access {
            T* t;
            float Get() const { return t->Alpha(); }
            void Set(float v) const { t->SetAlpha(v); }
        };
        if (!target) return Dead("Fade");
        return Start<float>(Access{target}, target, to, duration);
    }
    // T: `float FillAmount() const` and `void SetFillAmount(float)`.
    template <class T> static TweenPtr FillAmount(T* target, float to, float duration) {
        struct Access {
            T* t;
            float Get() const { return t->FillAmount(); }
            void Set(float v) const { t->SetFillAmount(v); }
        };
        if (!target) return Dead("FillAmount");
        return Start<float>(Access{target}, target, to, duration);
    }
    // T: `float Volume() const` and `void SetVolume(float)`.
    template <class T> static TweenPtr Volume(T* target, float to, float duration) {
        struct Access {
            T* t;
            float Get() const { return t->Volume(); }
            void Set(float v) const { t->SetVolume(v); }
        };
        if (!target) return Dead("Volume");
        return Start<float>(Access{target}, target, to, duration);
    }
    // T: `pv::Color GetColor() const` and `void SetColor(pv::Color)`.
    template <class T> static TweenPtr Color(T* target, pv::Color to, float duration) {
        struct Access {
            T* t;
            pv::Color Get() const { return t->GetColor(); }
            void Set(pv::Color v) const { t->SetColor(v); }
        };
        if (!target) return Dead("Color");
        return Start<pv::Color>(Access{target}, target, to, duration);
    }

    // Any value through a getter and a setter. With a target, KillTarget(target) stops it.
    static TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float to,
                       float duration, const void* target = nullptr);
    static TweenPtr To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to,
                       float duration, const void* target = nullptr);
    static TweenPtr To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to,
                       float duration, const void* target = nullptr);

    // An empty sequence, playing from the next pass; fill it before then.
    static SequencePtr Sequence();

    // Stops the animations of this object (a node, a component, or any tween target).
    template <class T> static int Kill(T* target, bool complete = false) {
        if (!target) return 0;
        return TweenManager::Current().KillTarget(TargetOf(target), complete);
    }

private:
    // What KillTarget will be called with for this object: components by their Component address,
    // which is what the engine passes when one is destroyed.
    template <class T> static const void* TargetOf(T* target) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<const Component*>(target);
        else
            return target;
    }

    template <class V, class Access, class T>
    static TweenPtr Start(Access access, T* target, V to, float duration) {
        auto tween = std::make_shared<ValueTween<V, Access>>(std::move(access), to, duration);
        if constexpr (std::is_base_of_v<Component, T>)
            tween->SetTarget(static_cast<const Component*>(target));
        else if constexpr (std::is_same_v<std::remove_cv_t<T>, Node>)
            tween->SetTarget(target);
        else
            tween->SetTarget(static_cast<const void*>(target));
        return Register(tween);
    }

    static TweenPtr Register(TweenPtr tween);
    // A tween that is already killed: what a factory answers to bad arguments.
    static TweenPtr Dead(const char* factory);
};

} // namespace pv
