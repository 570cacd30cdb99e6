/*
 * Moves one tween along a time line made of a delay followed by its loops. Goto turns a position
 * into a loop index and a time within that loop; Place then starts the tween if the delay is over,
 * renders it, fires callbacks and completes it. Sequence reuses all of this and overrides the
 * rendering, rewinding and killing steps to reach its children. Place, ResetToStart and Kill raise
 * m_epoch, so code that has just run a callback can tell from its saved value that the tween was
 * moved or killed and must return.
 */
#include "engine/tween/Tween.h"

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv {
namespace {
constexpr Logger kLog{"Tween"};
// Positions this close to the end count as the end: sums of float durations drift by a few ulps.
constexpr double kEndSlack = 1e-6;
} // namespace

// NaN, infinite and negative lengths become 0, which makes a tween that finishes as soon as its
// delay is over.
Tween::Tween(float duration) : m_duration(std::isfinite(duration) && duration > 0 ? duration : 0) {}

Tween::~Tween() = default;

// --- settings ----------------------------------------------------------------------------------

bool Tween::Editable(const char* what, bool timing) const {
    if (m_killed) return false;
    // Timing changes are refused inside a sequence because the sequence has already stored the
    // slot length.
    if (timing && m_parent) {
        kLog.Error("{} ignored: the tween already plays inside a sequence", what);
        return false;
    }
    if (m_started) {
        kLog.Error("{} ignored: the tween has already started", what);
        return false;
    }
    return true;
}

Tween& Tween::SetDelay(float seconds) {
    if (!Editable("SetDelay", true)) return *this;
    m_delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    m_ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (!Editable("SetLoops", true)) return *this;
    // Any negative count means endless and 0 means one loop: -5 becomes -1, 0 becomes 1 and 3
    // stays 3.
    m_loops = loops < 0 ? -1 : std::max(loops, 1);
    m_loopType = type;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    m_unscaled = unscaled;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    m_autoKill = autoKill;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (m_relative == relative || !Editable("SetRelative", false)) return *this;
    m_relative = relative;
    // Without From, nothing has been prepared yet and the flag alone is enough; after From, the
    // prepared values must be adapted now.
    if (!m_from) return *this;
    if (!TargetAlive()) {
        LoseTarget();
        return *this;
    }
    RelativeChanged();
    return *this;
}

Tween& Tween::From() {
    if (m_from || !Editable("From", false)) return *this;
    // MakeFrom does its work now instead of at the start, so the target has to exist already.
    // Place skips Startup for such a tween.
    if (!TargetAlive()) {
        LoseTarget();
        return *this;
    }
    if (!MakeFrom()) {
        kLog.Error("From ignored: this kind of tween only plays forwards");
        return *this;
    }
    m_from = true;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    m_target = target;
    m_targetKind = target ? TargetKind::Raw : TargetKind::None;
    m_targetNode = NodeRef();
    m_targetComponent.reset();
    return *this;
}

Tween& Tween::SetTarget(Node* node) {
    // The cast selects the raw pointer overload, which also drops any earlier node or component
    // watch; without it this method would call itself forever.
    SetTarget(static_cast<const void*>(node));
    if (node) {
        m_targetKind = TargetKind::Node;
        m_targetNode = NodeRef(node);
    }
    return *this;
}

Tween& Tween::SetTarget(const Component* component) {
    SetTarget(static_cast<const void*>(component));
    // A component that is not owned by a node (no shared owner) is only reachable through
    // KillTarget; one that is owned is watched as well.
    if (component && !component->weak_from_this().expired()) {
        m_targetKind = TargetKind::Component;
        m_targetComponent = component->weak_from_this();
    }
    return *this;
}

Tween& Tween::OnStart(TweenCallback callback) {
    m_onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
    m_onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    m_onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(TweenCallback callback) {
    m_onKill = std::move(callback);
    return *this;
}

// --- state -------------------------------------------------------------------------------------

bool Tween::IsPlaying() const {
    if (m_killed || m_complete) return false;
    // Inside a sequence the parent decides, and the child's own pause flag is not consulted.
    if (m_parent) return m_parent->IsPlaying();
    return !m_paused;
}

float Tween::Elapsed() const {
    // m_pos includes the delay: position 0.7 with a delay of 0.5 gives 0.2, and 0 is returned
    // during the delay.
    return static_cast<float>(std::max(0.0, m_pos - m_delay));
}

std::int64_t Tween::CompletedLoops() const {
    if (!m_rendered) return 0;
    // m_loop counts from 0, so it equals the loops already finished: 2 during the third of three.
    // On completion it still says 2, hence the switch to m_loops.
    return m_complete && m_loops > 0 ? m_loops : m_loop;
}

double Tween::FullDuration() const {
    if (m_loops < 0 && m_duration > 0) return std::numeric_limits<double>::infinity();
    // The delay counts once, not per loop: delay 0.5, length 2 and 3 loops give 6.5. An endless
    // tween of length 0 also lands here, so it stays finite and can complete.
    return static_cast<double>(m_delay) + m_duration * std::max(m_loops, 1);
}

bool Tween::TargetAlive() const {
    switch (m_targetKind) {
    case TargetKind::None:
    case TargetKind::Raw:
        // A raw pointer cannot be watched, so it counts as alive until someone kills the tween.
        return true;
    case TargetKind::Node:
        return static_cast<bool>(m_targetNode);
    case TargetKind::Component: {
        const auto c = m_targetComponent.lock();
        return c && !c->IsDestroyed();
    }
    }
    return true;
}

// --- control -----------------------------------------------------------------------------------

void Tween::Kill(bool complete) {
    if (m_killed) return;
    // A callback may drop the last outside reference to this tween.
    const auto keep = weak_from_this().lock();
    if (complete && !m_complete) {
        GotoEnd(true);
        if (m_killed) return; // OnComplete killed it, or it completed and auto-killed
    }
    // Set before any callback runs, so a Kill from inside OnKill returns at once. Raising the
    // epoch also stops a Place or a sequence walk that is still on the call stack.
    m_killed = true;
    ++m_epoch;
    if (m_manager && !m_parent) m_manager->Released();
    Killed();
    Fire(m_onKill);
}

void Tween::Complete() {
    if (m_killed || m_complete) return;
    const auto keep = weak_from_this().lock();
    GotoEnd(true);
}

void Tween::Pause() {
    m_paused = true;
}

void Tween::Play() {
    m_paused = false;
}

void Tween::Restart() {
    if (m_killed) return;
    if (m_parent) {
        kLog.Error("Restart ignored: the tween plays inside a sequence");
        return;
    }
    ResetToStart();
    m_paused = false;
}

void Tween::ResetToStart() {
    if (m_killed) return;
    // Before the first start no value has been touched, so there is nothing to put back. m_started
    // stays set, so a replay keeps the start values and does not fire OnStart again.
    if (m_started) {
        if (!TargetAlive()) {
            LoseTarget();
            return;
        }
        Rewind();
    }
    ++m_epoch;
    m_pos = 0;
    m_loop = 0;
    m_local = 0;
    // The next render then counts as the first one, which makes a sequence include its items at 0
    // again.
    m_rendered = false;
    m_complete = false;
}

void Tween::Rewind() {
    Apply(0.0f);
}

// --- time line ---------------------------------------------------------------------------------

void Tween::Goto(double pos, bool fire) {
    if (m_killed) return;
    const double full = FullDuration();
    pos = std::max(pos, 0.0);
    bool isEnd = false;
    // An endless tween has no finite length and so never reaches its end through this path.
    if (std::isfinite(full) && pos >= full - kEndSlack) {
        pos = full;
        isEnd = true;
    }
    std::int64_t loop = 0;
    double local = 0;
    // With delay 0.5, length 2 and 3 loops, position 3 gives 2.5 played, which is loop 1 at 0.5.
    const double played = std::max(pos - static_cast<double>(m_delay), 0.0);
    if (m_duration <= 0) {
        loop = m_loops > 0 ? m_loops - 1 : 0;
    } else if (isEnd) {
        // The end belongs to the last loop at full length, not to the start of one more; otherwise
        // the tween would jump back to its first value.
        loop = m_loops - 1;
        local = m_duration;
    } else {
        loop = static_cast<std::int64_t>(std::floor(played / m_duration));
        local = played - static_cast<double>(loop) * m_duration;
        if (local >= m_duration - kEndSlack) {
            // Rounding put us on the seam between two loops: take the start of the next one.
            ++loop;
            local = 0;
        }
    }
    Place(pos, loop, local, isEnd, fire);
}

void Tween::GotoEnd(bool fire) {
    if (m_killed) return;
    if (std::isfinite(FullDuration())) {
        Goto(FullDuration(), fire);
        return;
    }
    // Endless loops: finish the loop being played.
    const std::int64_t loop = m_rendered ? m_loop : 0;
    // With delay 0.5 and length 2, stopping during loop 3 gives position 8.5.
    const double pos = m_delay + m_duration * static_cast<double>(loop + 1);
    Place(pos, loop, m_duration, true, fire);
}

void Tween::Place(double pos, std::int64_t loop, double local, bool isEnd, bool fire) {
    if (m_killed) return;
    // Saved after raising it, so a nested Place from a callback makes this outer call give way to
    // the newer position.
    const std::uint32_t epoch = ++m_epoch;
    m_pos = pos;
    if (!m_started) {
        // During the delay only the position is kept; start values are read once it is over.
        if (pos < m_delay && !isEnd) return;
        if (!TargetAlive()) {
            LoseTarget();
            return;
        }
        // Set before Startup and OnStart, so a callback that moves the tween does not start it a
        // second time.
        m_started = true;
        if (!m_from && !Startup()) {
            LoseTarget();
            return;
        }
        if (fire) {
            Fire(m_onStart);
            if (Interrupted(epoch)) return;
        }
    }
    // Checked again because OnStart may have destroyed the target; on later frames this is the
    // first check.
    if (!TargetAlive()) {
        LoseTarget();
        return;
    }
    // Sequence needs the old position to know which stretch to walk, so it is saved before being
    // overwritten.
    const std::int64_t prevLoop = m_loop;
    const double prevLocal = m_local;
    const bool first = !m_rendered;
    m_loop = loop;
    m_local = local;
    m_rendered = true;
    if (!isEnd) m_complete = false;
    if (!Render(prevLoop, prevLocal, loop, local, first, fire)) {
        LoseTarget();
        return;
    }
    if (Interrupted(epoch)) return;
    if (fire) {
        Fire(m_onUpdate);
        if (Interrupted(epoch)) return;
    }
    if (!isEnd || m_complete) return;
    // Set before OnComplete, so calling Complete or Kill(true) from that callback does not
    // complete the tween twice.
    m_complete = true;
    if (fire) {
        Fire(m_onComplete);
        if (Interrupted(epoch)) return;
    }
    // A child stays alive after its end because its sequence may still loop, rewind or play
    // backwards.
    if (m_autoKill && !m_parent) Kill(false);
}

bool Tween::Render(std::int64_t, double, std::int64_t loop, double local, bool, bool) {
    float progress = m_duration > 0 ? static_cast<float>(local / m_duration) : 1.0f;
    // Odd Yoyo loops run back: local 0.5 of length 2 is 0.25, which becomes 0.75 in loop 1.
    if (m_loopType == LoopType::Yoyo && loop % 2 == 1) progress = 1.0f - progress;
    return Apply(progress);
}

bool Tween::IsAt(double pos) const {
    // Exact comparison works because Goto stores the full length itself at the end, and a sequence
    // asks for that same value. After a reset m_rendered is false, so the tween is rendered again
    // even at 0.
    if (!m_rendered || m_pos != pos) return false;
    return m_complete || pos < FullDuration();
}

void Tween::LoseTarget() {
    kLog.Debug("target is gone; the tween is killed without completing");
    // OnKill still runs, OnComplete does not.
    Kill(false);
}

void Tween::Fire(TweenCallback& callback) {
    if (!callback) return;
    // Run a moved-out copy: the callback may replace or clear itself while it runs.
    TweenCallback running = std::move(callback);
    running();
    if (!callback) callback = std::move(running);
}

} // namespace pv
