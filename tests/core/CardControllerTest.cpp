#include "core/CardController.h"
#include "core/SplitSequence.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace pv;

namespace {

// How many tiles of each value a pool holds, highest value first.
std::vector<int> CountsOf(const std::vector<std::int32_t>& pool, int size) {
    std::vector<int> counts(static_cast<std::size_t>(size), 0);
    for (auto v : pool)
        ++counts[static_cast<std::size_t>(size - v)];
    return counts;
}

bool Descending(const std::vector<std::int32_t>& pool) {
    for (std::size_t i = 1; i < pool.size(); ++i)
        if (pool[i] > pool[i - 1]) return false;
    return true;
}

class LogCapture {
public:
    LogCapture() {
        Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { Log::SetSink({}); }
    int Count(std::string_view needle) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// The pool rule step by step, nothing worked out ahead: the split sequence from `first` tiles of
// the highest value.
class ReferenceSplit {
public:
    ReferenceSplit(int size, long long first) : counts(static_cast<std::size_t>(size), 0), tiles(first) {
        counts[0] = first;
    }
    // One split; false (and nothing split) when the top holds fewer than 2 tiles.
    bool Step() {
        if (counts[0] < 2) return false;
        const int a = SplitIndex();
        counts[static_cast<std::size_t>(a)] -= 1;
        counts[static_cast<std::size_t>(a) + 1] += 2;
        ++tiles;
        return true;
    }
    bool Spread() const {
        for (std::size_t j = 1; j < counts.size(); ++j)
            if (counts[j] > counts[0]) return true;
        return false;
    }
    std::vector<std::int32_t> Pool() const {
        std::vector<std::int32_t> pool;
        const int size = static_cast<int>(counts.size());
        for (int i = 0; i < size; ++i)
            for (long long n = 0; n < counts[static_cast<std::size_t>(i)]; ++n)
                pool.push_back(size - i);
        return pool;
    }
    std::vector<long long> counts;
    long long tiles;

private:
    // The steepest drop (the first of equals), else the last of the fullest counts above the
    // bottom, unless that is the one just above a bottom crowded by more than 6 extra tiles.
    int SplitIndex() const {
        const int last = static_cast<int>(counts.size()) - 2;
        auto c = [this](int j) { return counts[static_cast<std::size_t>(j)]; };
        int a = 0;
        long long drop = 0;
        for (int j = 0; j <= last; ++j)
            if (c(j) - c(j + 1) > drop) {
                drop = c(j) - c(j + 1);
                a = j;
            }
        long long m = c(0);
        for (int j = 0; j <= last; ++j)
            m = std::max(m, c(j));
        int b = 0;
        for (int j = 0; j <= last; ++j)
            if (c(j) == m) b = j;
        if (a == 0 && b != 0 && !(b == last && c(last + 1) > m + 6)) a = b;
        return a;
    }
};

int FloorLog2(int total) {
    return static_cast<int>(std::floor(std::log(total) / std::log(2.0)));
}

// The whole search by the rule: every offset from `offset` on, split out in full.
std::optional<std::vector<std::int32_t>> ReferencePool(int total, int size, int offset) {
    if (total < 1 || total > CardController::kMaxPoolTiles || size < 2 || size > total) return std::nullopt;
    const int k = FloorLog2(total);
    for (int o = offset;; ++o) {
        const auto first = static_cast<long long>(std::nearbyint(std::pow(2.0, k - o))); // ties to even
        if (first == 0) return std::nullopt;
        if (first + size > total) continue;
        ReferenceSplit split(size, first);
        while (split.tiles < total && split.Step()) {
        }
        if (split.tiles == total && split.Spread()) return split.Pool();
    }
}

} // namespace

TEST(ResolveLevel, AcceptedPoolsHaveExactCountsInDescendingOrder) {
    struct Case {
        int total, size;
        std::vector<int> counts; // tiles of value size, size-1, ..., 1
    };
    const Case cases[] = {
        // offset 0 ends at 20, 15, 13, 8, 4, 0 and is refused (no later count above 20); offset 1 is taken.
        {60, 6, {7, 9, 9, 9, 10, 16}},
        // offset 0 is skipped (32 + 5 > 36); offset 1 ends at 9, 8, 7, 8, 4 and is refused.
        {36, 5, {1, 7, 7, 7, 14}},
    };
    for (const auto& c : cases) {
        const auto pool = CardController::ResolveLevel(c.total, c.size, 0);
        ASSERT_TRUE(pool) << c.total << "," << c.size;
        EXPECT_EQ(pool->size(), static_cast<std::size_t>(c.total));
        EXPECT_TRUE(Descending(*pool));
        EXPECT_EQ(CountsOf(*pool, c.size), c.counts) << c.total << "," << c.size;
    }
}

TEST(ResolveLevel, OffsetStartsTheSearchLater) {
    // 60,6 is taken at offset 1; starting there answers the same, starting past it finds only
    // splits that stop short (offset 2 runs out of 6s at 1, 7, 7, 7, 7, 14).
    EXPECT_EQ(CardController::ResolveLevel(60, 6, 1), CardController::ResolveLevel(60, 6, 0));
    EXPECT_FALSE(CardController::ResolveLevel(60, 6, 2));
}

TEST(ResolveLevel, StoppedSplitIsNotAcceptedAndSearchEnds) {
    // 30 tiles with 4 values: offset 1 stops at 1, 7, 7, 14 (29 values, short of the level) and
    // every later offset stops too, so there is no pool rather than a short one.
    // 3 tiles with 2 values never splits far enough; the search ends once the top count is 0.
    struct Case {
        int total, size, offset;
        bool logsNoSolution;
    };
    const Case cases[] = {
        {30, 4, 0, true}, {3, 2, 0, true},        {12, 3, 0, true},
        {0, 3, 0, false}, {-5, 3, 0, false},      {10, 1, 0, false},
        {5, 9, 0, false}, {1 << 20, 4, 0, false}, {60, 6, 1000000, false},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(CardController::ResolveLevel(c.total, c.size, c.offset)) << c.total << "," << c.size;
        EXPECT_EQ(capture.Count("ResolveLevel refused"), 1) << c.total << "," << c.size;
        EXPECT_EQ(capture.Count("无解") > 0, c.logsNoSolution) << c.total << "," << c.size;
    }
}

TEST(ResolveLevel, FarNegativeOffsetAnswersLikeOffsetZero) {
    // Offsets below 0 only ask for more top tiles than the level holds, so they are all skipped.
    EXPECT_EQ(CardController::ResolveLevel(60, 6, -2000000000), CardController::ResolveLevel(60, 6, 0));
}

TEST(ResolveLevel, EveryAcceptedPoolMergesBackToTopTiles) {
    // A pool built by splitting sums, in tiles of value 1, to a power of two times 2^(size-1).
    for (int size = 2; size <= 9; ++size) {
        for (int total = 1; total <= 210; ++total) {
            const auto pool = CardController::ResolveLevel(total, size, 0);
            if (!pool) continue;
            ASSERT_EQ(pool->size(), static_cast<std::size_t>(total));
            long long weight = 0;
            for (auto v : *pool) {
                ASSERT_GE(v, 1);
                ASSERT_LE(v, size);
                weight += 1LL << (v - 1);
            }
            const long long top = weight >> (size - 1);
            EXPECT_EQ(weight % (1LL << (size - 1)), 0) << total << "," << size;
            EXPECT_EQ(top & (top - 1), 0) << total << "," << size;
        }
    }
}

TEST(ResolveLevel, SameAsSplittingEveryOffsetInFull) {
    // Every small board, every size up to past the largest a level uses, offsets before, at and
    // past the one taken.
    for (int total = -1; total <= 200; ++total)
        for (int size = 0; size <= 18; ++size)
            for (int offset : {-3, 0, 1, 2, 5}) {
                SCOPED_TRACE(std::to_string(total) + " tiles, " + std::to_string(size) + " values, offset " +
                             std::to_string(offset));
                ASSERT_EQ(CardController::ResolveLevel(total, size, offset, /*quiet=*/true),
                          ReferencePool(total, size, offset));
            }
}

TEST(ResolveLevel, SameAsSplittingWhereASequenceChangesItsAnswer) {
    // A split sequence is the same for every board; the board's total only says where it is
    // read. Walk each one (2 to 16 values, 2^0 to 2^16 top tiles) up to the largest board, and
    // wherever the answer it gives changes (the spread appears or goes, the top runs out) ask for
    // boards of one tile fewer and exactly that many, starting the search at that sequence.
    for (int size = 2; size <= 16; ++size)
        for (int exponent = 0; exponent <= 16; ++exponent) {
            const long long first = 1LL << exponent;
            ReferenceSplit split(size, first);
            ReferenceSplit before = split; // one split earlier
            bool spreadBefore = false;
            for (;;) {
                const auto total = static_cast<int>(split.tiles);
                const bool spread = split.Spread();
                const bool runsOut = split.counts[0] < 2;
                if (spread != spreadBefore || runsOut) {
                    // At t tiles the search keeps this sequence when it reaches t spread; else it goes
                    // on as if started at the next offset. Past where the top runs out it never keeps it.
                    const struct {
                        int t;
                        bool kept;
                        const ReferenceSplit* state;
                    } reads[] = {{total - 1, spreadBefore, &before},
                                 {total, spread, &split},
                                 {total + 1, false, nullptr}};
                    for (const auto& r : reads) {
                        if (r.t > total && !runsOut) continue;
                        if (r.t < first || r.t > CardController::kMaxPoolTiles) continue;
                        SCOPED_TRACE(std::to_string(r.t) + " tiles, " + std::to_string(size) +
                                     " values, from " + std::to_string(first) + " top tiles");
                        const int offset = FloorLog2(r.t) - exponent;
                        const auto pool = CardController::ResolveLevel(r.t, size, offset, /*quiet=*/true);
                        if (r.kept && first + size <= r.t)
                            EXPECT_EQ(pool, r.state->Pool());
                        else
                            EXPECT_EQ(pool,
                                      CardController::ResolveLevel(r.t, size, offset + 1, /*quiet=*/true));
                    }
                }
                if (split.tiles >= CardController::kMaxPoolTiles || runsOut) break;
                before = split;
                spreadBefore = spread;
                split.Step();
            }
        }
}

TEST(SplitSequence, ReadsEverySequenceAtEveryTileCountAsTheRuleSplitsIt) {
    // Each sequence the pool reads without splitting (2 to 32 values, 2^0 to 2^16 top tiles), walked
    // by the rule to its end: where it runs out, where a lower value first outnumbers the top, and
    // the counts at every tile count from there on, through the settling splits and the rounds.
    for (int size = 2; size <= SplitSequence::kMaxSize; ++size)
        for (int exponent = 0; exponent <= SplitSequence::kMaxExponent; ++exponent) {
            SCOPED_TRACE(std::to_string(size) + " values, 2^" + std::to_string(exponent) + " top tiles");
            const SplitSequence* sequence = SplitSequence::Of(size, exponent);
            ASSERT_NE(sequence, nullptr);
            const long long first = 1LL << exponent;
            ReferenceSplit split(size, first);
            bool spreadSeen = false;
            for (;;) {
                const auto tiles = static_cast<std::int32_t>(split.tiles);
                if (tiles >= first + size) {
                    spreadSeen = spreadSeen || split.Spread();
                    ASSERT_EQ(tiles >= sequence->firstSpread, spreadSeen) << tiles << " tiles";
                }
                if (tiles >= sequence->firstSpread) {
                    SplitSequence::Counts counts{};
                    sequence->CountsAt(size, tiles, counts);
                    for (int j = 0; j < size; ++j)
                        ASSERT_EQ(counts[static_cast<std::size_t>(j)], split.counts[static_cast<std::size_t>(j)])
                            << tiles << " tiles, count " << j;
                }
                if (tiles >= CardController::kMaxPoolTiles || !split.Step()) break;
            }
            EXPECT_EQ(sequence->runsOut, split.tiles);
        }
    EXPECT_EQ(SplitSequence::Of(SplitSequence::kMaxSize + 1, 4), nullptr);
    EXPECT_EQ(SplitSequence::Of(8, SplitSequence::kMaxExponent + 1), nullptr);
}
