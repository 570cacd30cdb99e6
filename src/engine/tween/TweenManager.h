#pragma once
// Runs every live tween once a frame. (The tween library itself: Tween.h.)

#include <cstddef>

namespace pv {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances game-time tweens by `dt` and unscaled ones by `unscaledDt`.
    void Update(float dt, float unscaledDt);
    // Kills every tween bound to `target` (a node or a component); with `complete` they first jump
    // to their end values and run their completion callbacks. Answers how many were killed.
    int KillTarget(const void* target, bool complete = false);
    std::size_t ActiveCount() const;
};

} // namespace pv
