#pragma once
// Runs every live tween once a frame. (The tween library itself: Tween.h, Sequence.h, Tweens.h.)
//
// Tweens made during the pass (in a callback) begin with the next pass. Killed tweens are dropped
// at the end of a pass; until then they do nothing.

#include "engine/tween/Tween.h"

#include <cstddef>
#include <vector>

namespace pv {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the running engine; where the factories put new tweens.
    static TweenManager& Current();

    // Advances game-time tweens by `dt` and unscaled ones by `unscaledDt`.
    void Update(float dt, float unscaledDt);
    // Kills every tween bound to `target` (a node or a component); with `complete` they first jump
    // to their end values and run their completion callbacks. Tweens inside sequences stop
    // animating the target while the sequence plays on. Answers how many were killed.
    int KillTarget(const void* target, bool complete = false);
    // Live tweens outside sequences (a sequence counts once).
    std::size_t ActiveCount() const { return m_live; }

    // Takes charge of a tween: it plays from the next pass on. The factories do this.
    void Add(const TweenPtr& tween);

private:
    friend class Tween;
    friend class Sequence;

    // A tween this manager runs was killed or moved into a sequence.
    void Released();
    int KillTargetIn(Tween& tween, const void* target, bool complete);

    std::vector<TweenPtr> m_tweens;
    std::size_t m_live = 0;
    bool m_updating = false;
    bool m_dirty = false;
};

} // namespace pv
