#include "core/CardController.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <map>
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
