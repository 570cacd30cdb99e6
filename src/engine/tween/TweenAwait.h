#pragma once
// Awaiting a tween from a routine:
//     co_await WaitFor(Tweens::Scale(node, 1.2f, 0.3f));
// The routine goes on once the tween has completed or was killed (checked once a frame, from the
// next frame on). A missing tween is over at once.

#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

#include <memory>

namespace pv {

inline WaitAwaiter WaitFor(const TweenPtr& tween) {
    // A weak hold: waiting for a tween must not keep it (or what its callbacks hold) alive.
    std::weak_ptr<Tween> weak = tween;
    return detail::Until([weak] {
        const auto t = weak.lock();
        return !t || !t->IsActive() || t->IsComplete();
    });
}

} // namespace pv
