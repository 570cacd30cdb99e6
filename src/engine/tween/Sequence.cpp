/*
 * Plays a list of tweens and callbacks as one tween. The building methods check that the sequence
 * may still change, take the tween over from its manager and give it a slot on the time line.
 * During play, Render splits the way from the old position to the new one into single loops, and
 * Move turns each stretch into sorted steps that drive the children with Goto or fire callbacks.
 * Any step can run user code that kills or repositions the sequence, so the walk checks a saved
 * m_epoch after it and stops if needed.
 */
#include "engine/tween/Sequence.h"

#include "engine/base/Log.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {
constexpr Logger kLog{"Sequence"};
// A frame never replays more loops than this; beyond it the loops in between are skipped.
constexpr std::int64_t kMaxLoopsPerStep = 1000;

double CleanTime(float seconds, const char* what) {
    if (!std::isfinite(seconds) || seconds < 0) {
        kLog.Error("{}: bad time {}; 0 is used", what, seconds);
        return 0;
    }
    return seconds;
}
} // namespace

// The length starts at 0 and grows with each added item.
Sequence::Sequence() : Tween(0) {
    m_ease = Ease::Linear;
}

// Children are shared and may outlive the sequence, so their raw back pointers have to be cleared
// here.
Sequence::~Sequence() {
    for (auto& item : m_items)
        if (item.tween) item.tween->m_parent = nullptr;
}

// --- building ----------------------------------------------------------------------------------

bool Sequence::CanChange(const char* what) const {
    if (m_killed) {
        kLog.Error("{} ignored: the sequence is killed", what);
        return false;
    }
    if (m_started) {
        kLog.Error("{} ignored: the sequence has already started", what);
        return false;
    }
    if (m_parent) {
        kLog.Error("{} ignored: the sequence already plays inside another sequence", what);
        return false;
    }
    return true;
}

bool Sequence::Adopt(const TweenPtr& tween, const char* what) {
    if (!CanChange(what)) return false;
    if (!tween) {
        kLog.Error("{} ignored: no tween", what);
        return false;
    }
    if (tween->m_killed || tween->m_started || tween->m_parent) {
        kLog.Error("{} ignored: the tween is killed, already started or already in a sequence", what);
        return false;
    }
    for (const Tween* t = this; t; t = t->m_parent)
        if (t == tween.get()) {
            kLog.Error("{} ignored: a sequence cannot hold itself", what);
            return false;
        }
    // This must happen before AddTween reads FullDuration: an endless tween reports infinity,
    // which would make the whole time line infinite.
    if (tween->m_loops < 0) {
        kLog.Error("{}: endless loops inside a sequence play once", what);
        tween->m_loops = 1;
    }
    tween->m_parent = this;
    // The manager is told once, here. Kill makes the same call only for a tween that has a manager
    // and no parent, so an adopted tween is not reported again.
    if (tween->m_manager) {
        tween->m_manager->Released();
        tween->m_manager = nullptr;
    }
    return true;
}

void Sequence::AddTween(double at, const TweenPtr& tween) {
    Item item;
    item.at = at;
    // The slot length is read once. It stays right because SetDelay and SetLoops refuse a tween
    // that has a parent.
    item.full = tween->FullDuration();
    item.tween = tween;
    m_items.push_back(std::move(item));
    // Each item yields at most one step, so this capacity lets Move fill m_steps without
    // allocating during play.
    m_steps.reserve(m_items.size());
    // Only a tween that reaches past the end lengthens the line: joining 0.5 s to an appended 0.3
    // s gives 0.5, while joining 0.1 s leaves 0.3.
    m_duration = std::max(m_duration, at + m_items.back().full);
    m_lastStart = at;
}

void Sequence::AddCallback(double at, TweenCallback callback) {
    Item item;
    item.at = at;
    item.callback = std::move(callback);
    m_items.push_back(std::move(item));
    m_steps.reserve(m_items.size());
    // m_lastStart is left alone, so a Join after a callback still lines up with the last tween.
    m_duration = std::max(m_duration, at);
}

void Sequence::Shift(double by) {
    for (auto& item : m_items)
        item.at += by;
    m_duration += by;
    m_lastStart += by;
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    if (Adopt(tween, "Append")) AddTween(m_duration, tween);
    return *this;
}

Sequence& Sequence::Prepend(const TweenPtr& tween) {
    if (!Adopt(tween, "Prepend")) return *this;
    // Everything moves first to free the slot at 0: prepending 0.5 s turns starts of 0 and 0.3
    // into 0.5 and 0.8.
    Shift(tween->FullDuration());
    AddTween(0, tween);
    return *this;
}

Sequence& Sequence::Join(const TweenPtr& tween) {
    if (Adopt(tween, "Join")) AddTween(m_lastStart, tween);
    return *this;
}

Sequence& Sequence::Insert(float at, const TweenPtr& tween) {
    const double when = CleanTime(at, "Insert");
    if (Adopt(tween, "Insert")) AddTween(when, tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    const double length = CleanTime(seconds, "AppendInterval");
    // An interval is no item; it only moves the end, which is where the next Append starts.
    if (CanChange("AppendInterval")) m_duration += length;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    const double length = CleanTime(seconds, "PrependInterval");
    if (CanChange("PrependInterval")) Shift(length);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (CanChange("AppendCallback")) AddCallback(m_duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, TweenCallback callback) {
    const double when = CleanTime(at, "InsertCallback");
    if (CanChange("InsertCallback")) AddCallback(when, std::move(callback));
    return *this;
}

// --- playing -----------------------------------------------------------------------------------

double Sequence::TimelineAt(std::int64_t loop, double local) const {
    // Odd Yoyo loops are mirrored: with a length of 2, local 0.5 in loop 1 lies at 1.5 on the time
    // line. The ease is applied after mirroring, so the way back retraces the same curve.
    const bool backwards = m_loopType == LoopType::Yoyo && loop % 2 == 1;
    double s = backwards ? m_duration - local : local;
    if (m_ease != Ease::Linear && m_duration > 0)
        s = m_duration * static_cast<double>(Evaluate(m_ease, static_cast<float>(s / m_duration)));
    return s;
}

bool Sequence::Render(std::int64_t prevLoop, double prevLocal, std::int64_t loop, double local, bool first,
                      bool fire) {
    const std::uint32_t epoch = m_epoch;
    if (first) {
        prevLoop = 0;
        prevLocal = 0;
    }
    const bool forward = loop > prevLoop || (loop == prevLoop && local >= prevLocal);
    // On the first render, items sitting exactly at 0 count as reached; later they were already
    // handled by the previous walk.
    bool inclusive = first;
    if (forward && loop - prevLoop > kMaxLoopsPerStep) {
        kLog.Debug("a frame spans {} loops; only the last {} are played", loop - prevLoop, kMaxLoopsPerStep);
        // A jump from loop 0 to loop 2500 continues from the start of loop 1500.
        prevLoop = loop - kMaxLoopsPerStep;
        prevLocal = 0;
        inclusive = m_loopType == LoopType::Restart;
        if (inclusive) RewindChildren();
    } else if (!forward && prevLoop - loop > kMaxLoopsPerStep) {
        prevLoop = loop + kMaxLoopsPerStep;
        prevLocal = m_duration;
    }
    std::int64_t k = prevLoop;
    double a = prevLocal;
    // Each pass covers one loop. With Restart and a length of 2, going from loop 0 at 1.5 to loop
    // 2 at 0.5 gives the moves 1.5 to 2, 0 to 2 and 0 to 0.5, with a rewind before the second and
    // third.
    for (;;) {
        const bool last = k == loop;
        const double b = last ? local : (forward ? m_duration : 0.0);
        Move(TimelineAt(k, a), TimelineAt(k, b), inclusive, fire);
        if (Interrupted(epoch)) return true;
        if (last) break;
        if (forward) {
            ++k;
            a = 0;
            // A Restart loop begins afresh, so items at 0 are due again. A Yoyo loop turns at a
            // point the last move already included, and counting it again would fire a callback
            // there twice.
            inclusive = m_loopType == LoopType::Restart;
            if (inclusive) RewindChildren();
        } else {
            --k;
            a = m_duration;
            inclusive = false;
            // Going back over a Restart seam enters the earlier loop at its end, so the children
            // must stand at their ends before they are played backwards.
            if (m_loopType == LoopType::Restart) FinishChildren();
        }
        if (Interrupted(epoch)) return true;
    }
    return true;
}

void Sequence::Move(double from, double to, bool inclusive, bool fire) {
    const std::uint32_t epoch = m_epoch;
    const bool forward = to >= from;
    m_steps.clear();
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!item.tween) {
            if (!fire || !item.callback) continue;
            // The starting point is left out and the end point included, in both directions, so
            // adjoining moves fire a callback on their border once.
            const bool hit = forward ? (item.at > from || (inclusive && item.at == from)) && item.at <= to
                                     : item.at >= to && item.at < from;
            if (hit) m_steps.push_back({item.at, i, 0});
            continue;
        }
        const Tween& t = *item.tween;
        if (t.m_killed) continue;
        if (forward ? item.at > to : !t.m_started) continue; // not reached yet / nothing to undo
        // The position inside the slot: for a slot at 0.3 of length 0.5, moving to 0.6 gives 0.3
        // and moving to 2 gives 0.5.
        const double target = std::clamp(to - item.at, 0.0, item.full);
        if (t.IsAt(target)) continue;
        // The key is the moment the tween gets where it is going, so one that ends at 0.3 is
        // applied before a callback at 0.8 even when a single frame passes both.
        m_steps.push_back({item.at + target, i, target});
    }
    if (m_steps.empty()) return;
    SortSteps(forward);
    for (const Step& step : m_steps) {
        Item& item = m_items[step.item];
        if (item.tween)
            item.tween->Goto(step.target, fire);
        else
            Fire(item.callback);
        // This has to come before the loop advances: a callback may restart the sequence, and
        // RewindChildren then refills m_steps under this loop.
        if (Interrupted(epoch)) return;
    }
}

void Sequence::SortSteps(bool ascending) {
    // Small lists, mostly sorted already: insertion sort, no allocation.
    auto before = [ascending](const Step& x, const Step& y) {
        if (x.key != y.key) return ascending ? x.key < y.key : x.key > y.key;
        // Ties are reversed too when descending, so playing backwards undoes steps in exactly the
        // opposite order.
        return ascending ? x.item < y.item : x.item > y.item;
    };
    for (std::size_t i = 1; i < m_steps.size(); ++i) {
        const Step s = m_steps[i];
        std::size_t j = i;
        for (; j > 0 && before(s, m_steps[j - 1]); --j)
            m_steps[j] = m_steps[j - 1];
        m_steps[j] = s;
    }
}

void Sequence::RewindChildren() {
    // Latest first, so where two steps animate the same value the earliest start value wins.
    m_steps.clear();
    // Tweens that never started have changed nothing yet and have nothing to restore.
    for (std::uint32_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].tween && m_items[i].tween->m_started) m_steps.push_back({m_items[i].at, i, 0});
    SortSteps(false);
    for (const Step& step : m_steps)
        m_items[step.item].tween->ResetToStart();
}

void Sequence::FinishChildren() {
    m_steps.clear();
    for (std::uint32_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].tween) m_steps.push_back({m_items[i].at + m_items[i].full, i, m_items[i].full});
    // Ordered by end time, so where several tweens drive the same value the one that ends last
    // decides it. Goto runs without callbacks here.
    SortSteps(true);
    for (const Step& step : m_steps)
        m_items[step.item].tween->Goto(step.target, false);
}

void Sequence::Rewind() {
    RewindChildren();
}

// Kill runs this before the sequence's own OnKill, so the children's OnKill callbacks come first.
void Sequence::Killed() {
    for (auto& item : m_items)
        if (item.tween) item.tween->Kill(false);
}

} // namespace pv
