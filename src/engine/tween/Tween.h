#pragma once
// One animation: a value driven from a start to an end over a duration, after an optional delay,
// shaped by an ease, optionally looped. Tweens are made by the factories in Tweens.h, start playing
// on the next tween pass by themselves and, unless told otherwise, are killed once they complete.
//
// Settings return the tween so they chain:
//     Tweens::Scale(node, 1.2f, 0.3f)->SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([] { ... });
//
// Loops: SetLoops(n) plays n times, -1 without end. With LoopType::Yoyo every leg counts as one
// loop, so SetLoops(2, Yoyo) goes there and back once. The delay only comes before the first loop.
//
// Targets: factories bind the tween to what it animates. A tween whose node or component target is
// gone is killed (without completing) the next time it would touch it; TweenManager::KillTarget
// ("stop the animations of this object") kills every tween bound to a target.
//
// Callbacks may kill or make any tween, including the one calling, and may destroy the target.

#include "engine/scene/Node.h"
#include "engine/tween/Ease.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pv {

class Component;
class Sequence;
class Tween;
class TweenManager;

using TweenPtr = std::shared_ptr<Tween>;
using TweenCallback = std::function<void()>;

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- settings: timing ones take effect only before the tween has started ---
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // `loops` of 0 plays once; any negative count loops without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Unscaled tweens run on real time and keep moving while the time scale is 0.
    Tween& SetUpdate(bool unscaled);
    // Off: the tween stays alive (and can be restarted) after it completes.
    Tween& SetAutoKill(bool autoKill);
    // The given value becomes an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Plays from the given value to the element's current value. The element jumps to the given
    // value at once, so nothing flickers during a delay. Only before the tween has started.
    Tween& From();
    Tween& SetTarget(const void* target);
    // A node or component target is also watched: the tween dies with it.
    Tween& SetTarget(Node* node);
    Tween& SetTarget(const Component* component);
    Tween& SetTarget(std::nullptr_t) { return SetTarget(static_cast<const void*>(nullptr)); }

    Tween& OnStart(TweenCallback callback);
    Tween& OnUpdate(TweenCallback callback);
    Tween& OnComplete(TweenCallback callback);
    Tween& OnKill(TweenCallback callback);

    // --- control ---
    // Kill(true) first jumps to the end values and runs OnComplete; both run OnKill. Killing a
    // sequence kills the tweens in it.
    void Kill(bool complete = false);
    // Jumps to the end and runs OnComplete. A tween that loops without end finishes its current loop.
    void Complete();
    void Pause();
    void Play();
    // Back to the beginning (the delay included) and playing.
    void Restart();

    // --- state ---
    bool IsActive() const { return !m_killed; }
    bool IsPlaying() const;
    bool IsComplete() const { return m_complete; }
    bool IsStarted() const { return m_started; }
    // Seconds played, loops included, the delay not.
    float Elapsed() const;
    float Duration() const { return static_cast<float>(m_duration); }
    float Delay() const { return m_delay; }
    int Loops() const { return m_loops; }
    LoopType GetLoopType() const { return m_loopType; }
    Ease GetEase() const { return m_ease; }
    bool IsUnscaled() const { return m_unscaled; }
    bool IsRelative() const { return m_relative; }
    bool IsFrom() const { return m_from; }
    std::int64_t CompletedLoops() const;
    const void* Target() const { return m_target; }
    // The sequence this tween plays in, if any.
    const Sequence* Parent() const { return m_parent; }
    // Delay plus all loops; infinity for endless loops.
    double FullDuration() const;

protected:
    explicit Tween(float duration);

    // Reads the start (and end) values when the tween first starts. False: the target is unusable.
    virtual bool Startup() { return true; }
    // Writes the value for `progress` (0..1 along the current leg, already mirrored on a yoyo's way
    // back; not yet eased). False: the target is unusable.
    virtual bool Apply(float /*progress*/) { return true; }
    // Places the tween inside its current loop. The default maps the position to a progress and
    // calls Apply; a sequence walks its timeline instead.
    virtual bool Render(std::int64_t prevLoop, double prevLocal, std::int64_t loop, double local, bool first,
                        bool fire);
    // From(): swap the given value in as the start. False: this kind of tween cannot play "from".
    virtual bool MakeFrom() { return false; }
    // SetRelative() after From(): recompute the start.
    virtual void RelativeChanged() {}
    // Back to the start values, without callbacks (Restart, or a sequence starting its next loop).
    virtual void Rewind();
    virtual void Killed() {}
    virtual bool IsSequence() const { return false; }

    float Eased(float progress) const { return Evaluate(m_ease, progress); }
    bool TargetAlive() const;
    // Settings may still change: not started and, for `timing` ones, not yet inside a sequence
    // (its slot there is laid out already).
    bool Editable(const char* what, bool timing) const;

    // Moves to `pos` seconds on the tween's own time line (delay included), clamped to its length.
    void Goto(double pos, bool fire);
    void GotoEnd(bool fire);

    double m_duration = 0; // one loop
    Ease m_ease = kDefaultEase;

private:
    friend class Sequence;
    friend class TweenManager;

    enum class TargetKind : std::uint8_t { None, Raw, Node, Component };

    void Place(double pos, std::int64_t loop, double local, bool isEnd, bool fire);
    void LoseTarget();
    // Back to position 0 with the start values showing; OnStart does not run again.
    void ResetToStart();
    bool Interrupted(std::uint32_t epoch) const { return m_killed || epoch != m_epoch; }
    void Fire(TweenCallback& callback);
    // A tween played by a sequence, or one already at `pos` and rendered there.
    bool IsAt(double pos) const;
    bool Updatable() const { return !m_killed && !m_parent && !m_paused && !m_complete; }

    float m_delay = 0;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
    bool m_unscaled = false;
    bool m_autoKill = true;
    bool m_relative = false;
    bool m_from = false;
    bool m_paused = false;
    bool m_started = false;
    bool m_rendered = false;
    bool m_complete = false;
    bool m_killed = false;
    TargetKind m_targetKind = TargetKind::None;

    double m_pos = 0; // on the tween's own time line, delay included
    std::int64_t m_loop = 0;
    double m_local = 0; // inside the current loop
    std::uint32_t m_epoch = 0;

    const void* m_target = nullptr;
    NodeRef m_targetNode;
    std::weak_ptr<const Component> m_targetComponent;
    TweenManager* m_manager = nullptr;
    Sequence* m_parent = nullptr;

    TweenCallback m_onStart;
    TweenCallback m_onUpdate;
    TweenCallback m_onComplete;
    TweenCallback m_onKill;
};

} // namespace pv
