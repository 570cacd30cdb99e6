#pragma once
// Helpers the game calls as if they were members of the types they act on.

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"

#include <cstddef>
#include <functional>
#include <random>
#include <type_traits>
#include <utility>

namespace pv {

class ExtensionMethod {
public:
    // Fisher-Yates from the back: for n = size .. 2, swap element n-1 with one drawn from the
    // first n. Draws from its own source, so it never disturbs the shared deal sequence.
    template <class List> static void Shuffle(List& list) { Shuffle(list, OwnRandom()); }

    template <class List, class Source> static void Shuffle(List& list, Source& random) {
        using std::swap;
        for (int n = static_cast<int>(list.size()); n >= 2; --n) {
            const int k = random.Range(0, n);
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n - 1)]);
        }
    }

    // Touches the node's own flag only when it changes, so nothing gets a needless enable or
    // disable notification.
    static void SafeSetActive(Node* node, bool active);

    // Calls the callback when it is set (a std::function, a Delegate, a function pointer or any
    // callable); an empty one is skipped.
    template <class Callback, class... Args>
    static void SafeInvoke(const Callback& callback, Args&&... args) {
        if constexpr (std::is_constructible_v<bool, const Callback&>)
            if (!static_cast<bool>(callback)) return;
        callback(std::forward<Args>(args)...);
    }

    // Shakes the node sideways around its current local x: out to +range, then back and forth,
    // each swing `weaken` times the last (0 < weaken < 1), until the swing is within one unit, and
    // home again. Starts playing at once.
    static SequencePtr DoShakeLocalPosX(Node* transform, float duration, float range, float weaken,
                                        std::function<void()> onComplete);
    // Pulses the node's scale around its current scale: to `range` times it, then mirrored around
    // 1 and `weaken` closer to 1 each step, and home again. Plays only when `needPlay` is set
    // (otherwise the caller starts it with Play).
    static SequencePtr DoShakeScale(Node* transform, float duration, float range, float weaken,
                                    std::function<void()> onComplete, bool needPlay);

    // Colours closer than 0.0039 as (r, g, b, a) vectors: just under one 8-bit step (1/255), so two
    // colours that differ by a single step of any channel are different colours.
    static bool IsSameColor(const Color& color, const Color& otherColor);

private:
    static Random& OwnRandom() {
        static Random source{std::random_device{}()};
        return source;
    }
};

} // namespace pv
