/*
 * Exercises the list helpers Reshuffle, GetRandomList and Shuffle by controlling the random source
 * handed to them. One source wraps the engine's seeded generator and records the bounds and result
 * of each draw, which shows how the helpers ask. The other plays back a script, so the resulting
 * order can be worked out by hand. Real seeded generators cover repeatability and the keeping of
 * elements.
 */
#include "services/ExtensionMethod.h"
#include "services/Util.h"

#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

using namespace pv;

namespace {

// A seeded source that remembers every draw it was asked for.
struct RecordingRandom {
    explicit RecordingRandom(std::uint64_t seed) : inner(seed) {}
    int Range(int minInclusive, int maxExclusive) {
        const int r = inner.Range(minInclusive, maxExclusive);
        draws.push_back({minInclusive, maxExclusive, r});
        return r;
    }
    struct Draw {
        int min, max, result;
    };
    Random inner;
    std::vector<Draw> draws;
};

// Plays back fixed answers so a test can follow the swaps by hand.
struct ScriptedRandom {
    std::vector<int> answers;
    std::size_t next = 0;
    // The bounds are ignored and the script's end is not checked, so a script needs at least as
    // many answers as the call under test draws, each a valid index.
    int Range(int, int) { return answers[next++]; }
};

std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

} // namespace

TEST(UtilReshuffle, OneDrawPerElementOverTheWholeList) {
    for (int n : {0, 1, 2, 7, 60}) {
        RecordingRandom random(42u + static_cast<unsigned>(n));
        auto list = Iota(n);
        Util::Reshuffle(list, random);
        EXPECT_EQ(random.draws.size(), static_cast<std::size_t>(n));
        // Every draw spans the full [0, n), even for positions already passed; Shuffle below
        // narrows its range instead. With n = 0 there are no draws.
        for (const auto& d : random.draws) {
            EXPECT_EQ(d.min, 0);
            EXPECT_EQ(d.max, n);
        }
        auto sorted = list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, Iota(n)) << "a shuffle must keep every element";
    }
    std::vector<int> one{9};
    RecordingRandom random(1);
    Util::Reshuffle(one, random);
    EXPECT_EQ(one, std::vector<int>{9});
}

TEST(UtilReshuffle, SwapsFromTheLastPositionDown) {
    // n = 4, draws 0, 0, 3, 1: swap(0,3) swap(0,2) swap(3,1) swap(1,0).
    std::vector<char> list{'a', 'b', 'c', 'd'};
    // Step by step: abcd, dbca, cbda, cadb, acdb.
    ScriptedRandom random{{0, 0, 3, 1}};
    Util::Reshuffle(list, random);
    EXPECT_EQ(list, (std::vector<char>{'a', 'c', 'd', 'b'}));
}

TEST(UtilReshuffle, SameSeedSameDeal) {
    auto a = Iota(30);
    auto b = Iota(30);
    Random ra(7), rb(7);
    Util::Reshuffle(a, ra);
    Util::Reshuffle(b, rb);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Iota(30));
}

TEST(UtilGetRandomList, DistinctElementsInDrawOrderOrTheWholeShortList) {
    const std::vector<int> list{10, 11, 12, 13, 14};
    // Index 3 gives 13, the second 3 is rejected, 0 gives 10, 3 is rejected again and 4 gives 14.
    ScriptedRandom random{{3, 3, 0, 3, 4}};
    EXPECT_EQ(Util::GetRandomList(list, 3, random), (std::vector<int>{13, 10, 14}));
    EXPECT_EQ(random.next, 5u) << "repeated indices are drawn again, not kept";

    // The empty script has no answer to give, so both calls must return without drawing.
    ScriptedRandom unused{{}};
    EXPECT_EQ(Util::GetRandomList(list, 6, unused), list);
    EXPECT_EQ(Util::GetRandomList(list, 0, unused), std::vector<int>{});

    Random seeded(3);
    auto all = Util::GetRandomList(list, 5, seeded);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, list);
}

TEST(ExtensionMethodShuffle, FisherYatesFromTheBack) {
    // n = 4, 3, 2 draw from [0, n): swap(1,3) swap(0,2) swap(1,1).
    std::vector<char> list{'a', 'b', 'c', 'd'};
    // Step by step: abcd, adcb, cdab, then the swap of 1 with itself changes nothing.
    ScriptedRandom random{{1, 0, 1}};
    ExtensionMethod::Shuffle(list, random);
    EXPECT_EQ(list, (std::vector<char>{'c', 'd', 'a', 'b'}));
    EXPECT_EQ(random.next, 3u);

    auto big = Iota(50);
    ExtensionMethod::Shuffle(big);
    std::sort(big.begin(), big.end());
    EXPECT_EQ(big, Iota(50));
}
