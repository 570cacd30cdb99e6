#pragma once
// Small list helpers shared across the game. The random source is a parameter so tests and the
// scripted driver can replay a deal; anything with `int Range(int minInclusive, int maxExclusive)`
// serves, the game passes its shared `Random`.

#include "engine/base/Random.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace pv {

class Util {
public:
    // Shuffles in place with exactly one draw per element: position n-1-i is swapped with a
    // position drawn from the whole list, for i = 0 .. n-1. Deals, entry directions and the
    // shuffle prop all rely on this exact sequence of draws for repeatable games.
    template <class List, class Source = Random>
    static void Reshuffle(List& list, Source& random = Random::Shared()) {
        using std::swap;
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            const int r = random.Range(0, n);
            swap(list[static_cast<std::size_t>(r)], list[static_cast<std::size_t>(n - 1 - i)]);
        }
    }

    // `count` distinct elements in the order their indices were drawn (repeated draws are
    // skipped); the whole list, unchanged, when it holds fewer than `count`.
    template <class T, class Source = Random>
    static std::vector<T> GetRandomList(const std::vector<T>& paramList, int count,
                                        Source& random = Random::Shared()) {
        if (paramList.size() < static_cast<std::size_t>(count < 0 ? 0 : count)) return paramList;
        const int n = static_cast<int>(paramList.size());
        std::vector<bool> drawn(paramList.size(), false);
        std::vector<T> result;
        result.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
        while (static_cast<int>(result.size()) < count) {
            const auto index = static_cast<std::size_t>(random.Range(0, n));
            if (drawn[index]) continue;
            drawn[index] = true;
            result.push_back(paramList[index]);
        }
        return result;
    }
};

} // namespace pv
