#pragma once
// Helpers the game calls as if they were members of the types they act on.

#include "engine/base/Random.h"

#include <cstddef>
#include <random>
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

private:
    static Random& OwnRandom() {
        static Random source{std::random_device{}()};
        return source;
    }
};

} // namespace pv
