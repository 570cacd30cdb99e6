#include "core/MergeRules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pv;

TEST(MergeRules, InsertIndexGoesRightOfEqualValues) {
    struct Case {
        std::vector<std::int32_t> tray;
        std::int32_t value;
        int index;
    };
    const Case cases[] = {
        {{5, 3}, 3, 2}, {{5, 3}, 4, 1},          {{5, 3}, 6, 0},
        {{}, 2, 0},     {{7, 6, 5, 4, 3}, 1, 5}, {{4, 4, 2}, 4, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeRules::InsertIndex(c.tray, c.value), c.index) << c.value;
}

TEST(MergeRules, MergeIndexIsTheFirstEqualNeighbour) {
    EXPECT_EQ(MergeRules::MergeIndex({5, 3, 3}), 2);
    EXPECT_EQ(MergeRules::MergeIndex({6, 6, 3, 3}), 1);
    EXPECT_EQ(MergeRules::MergeIndex({7, 6, 5}), -1);
    EXPECT_EQ(MergeRules::MergeIndex({}), -1);
}

// The guided cascade: pairs 2, 3, 4, 5, 6, 7 merge in one chain.
TEST(MergeRules, CascadeScoresGrowWithTheChain) {
    std::int32_t combo = 0, last = 0;
    std::vector<std::int32_t> scores;
    for (std::int32_t v = 2; v <= 7; ++v) {
        ASSERT_FALSE(MergeRules::BreaksChain(last, v));
        ++combo;
        scores.push_back(MergeRules::ComboScore(combo, v));
        if (combo > 1) last = v;
    }
    EXPECT_EQ(scores, (std::vector<std::int32_t>{200, 800, 1800, 3000, 4400, 6000}));
    // A pair no higher than the last chained one starts over.
    EXPECT_TRUE(MergeRules::BreaksChain(5, 5));
    EXPECT_TRUE(MergeRules::BreaksChain(5, 2));
    EXPECT_FALSE(MergeRules::BreaksChain(0, 1));
    // Absurd values saturate instead of wrapping into a loss of points.
    EXPECT_EQ(MergeRules::ComboScore(1000, 2000000000), 2147483647);
}
