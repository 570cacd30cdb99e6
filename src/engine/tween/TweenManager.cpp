/*
 * Holds the running tweens in one list and steps them from Update. Add appends to the list and
 * only the sweep at the end of Update erases from it; a tween that is killed or moves into a
 * sequence merely marks it through Released. Callbacks can therefore add or kill tweens in the
 * middle of a walk without shifting its indices. KillTarget walks the same list and reaches the
 * children of a sequence through m_items.
 */
#include "engine/tween/TweenManager.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Sequence.h"

#include <algorithm>

namespace pv {
namespace {
constexpr Logger kLog{"TweenManager"};
} // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // Whatever still runs is dropped without callbacks: the objects they would reach are gone.
    for (auto& t : m_tweens)
        if (t->m_manager == this) t->m_manager = nullptr;
}

TweenManager& TweenManager::Current() {
    return Engine::Current().Tweens();
}

void TweenManager::Add(const TweenPtr& tween) {
    // A tween with a manager or a parent is already driven; a second entry would advance it twice
    // a frame.
    if (!tween || tween->m_killed || tween->m_manager || tween->m_parent) {
        kLog.Error("Add ignored: no tween, or one that is killed or already playing");
        return;
    }
    tween->m_manager = this;
    m_tweens.push_back(tween);
    ++m_live;
}

void TweenManager::Released() {
    if (m_live > 0) --m_live;
    m_dirty = true;
}

void TweenManager::Update(float dt, float unscaledDt) {
    if (m_updating) {
        kLog.Error("Update called from inside a tween callback; ignored");
        return;
    }
    m_updating = true;
    // Index loop over the count at the start: callbacks may append (and reallocate), never erase.
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The list entry keeps the tween alive through its own callbacks, so a raw pointer will do
        // even if m_tweens reallocates.
        Tween* t = m_tweens[i].get();
        if (!t->Updatable()) continue;
        if (!t->TargetAlive()) {
            t->LoseTarget();
            continue;
        }
        const float step = t->m_unscaled ? unscaledDt : dt;
        t->Goto(t->m_pos + static_cast<double>(step > 0 ? step : 0), true);
    }
    m_updating = false;
    if (m_dirty) {
        m_dirty = false;
        m_tweens.erase(
            std::remove_if(m_tweens.begin(), m_tweens.end(),
                           [this](const TweenPtr& t) { return t->m_killed || t->m_manager != this; }),
            m_tweens.end());
    }
}

int TweenManager::KillTarget(const void* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Hold it: a callback run by the kill may drop the last outside reference.
        const TweenPtr t = m_tweens[i];
        if (t->m_killed || t->m_manager != this) continue;
        killed += KillTargetIn(*t, target, complete);
    }
    return killed;
}

int TweenManager::KillTargetIn(Tween& tween, const void* target, bool complete) {
    if (tween.m_killed) return 0;
    // A sequence that is itself bound to the target dies whole and counts as one; its children are
    // searched only otherwise.
    if (tween.m_target == target) {
        tween.Kill(complete);
        return 1;
    }
    if (!tween.IsSequence()) return 0;
    int killed = 0;
    auto& sequence = static_cast<Sequence&>(tween);
    // The size is read again on each turn and the child is held by a copy, since a kill can run
    // callbacks that change m_items.
    for (std::size_t i = 0; i < sequence.m_items.size(); ++i)
        if (const TweenPtr child = sequence.m_items[i].tween)
            killed += KillTargetIn(*child, target, complete);
    return killed;
}

} // namespace pv
