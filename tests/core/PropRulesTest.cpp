// The hint's value list and the shuffle's dealing of places.
#include "core/PropRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pv;

TEST(PropRules, TheHintTriesTheValueThatCompletesAPairFirst) {
    struct Case {
        std::vector<std::int32_t> tray;
        std::int32_t difficult;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {{9, 5, 4, 2}, 9, {4, 4, 2, 4, 5, 9}},
        {{9, 7, 5}, 9, {9, 5, 7, 9}},
        {{7, 6, 5, 4, 3}, 10, {3, 3, 3, 4, 5, 6, 7}},
        // Values the board no longer holds are not sought there.
        {{7, 6, 5}, 5, {7, 5}},
        {{}, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropRules::TipValueList(c.tray, c.difficult), c.expected)
            << c.tray.size() << " " << c.difficult;
}

TEST(PropRules, TheShuffleSendsTopTilesDownToPlacesOfAnotherValue) {
    const CardData top{0.5f, 0.5f, 1, false, 2};
    const CardData sameValue{0, 0, 0, true, 2};
    const CardData otherValue{1, 0, 0, true, 5};
    Random random(7);
    const auto dealt = PropRules::ShuffleRecords({top}, {sameValue, otherValue}, random);
    ASSERT_EQ(dealt.size(), 3u);
    // The top tile is dealt last and gets the first lower place whose value differs from its own.
    EXPECT_EQ(dealt.back(), otherValue);
    EXPECT_NE(std::find(dealt.begin(), dealt.end() - 1, top), dealt.end() - 1);
    EXPECT_NE(std::find(dealt.begin(), dealt.end() - 1, sameValue), dealt.end() - 1);
}

TEST(PropRules, AOneLayerShuffleDealsThatLayersPlacesAgain) {
    std::vector<CardData> places;
    for (int i = 0; i < 6; ++i)
        places.emplace_back(static_cast<float>(i), 0.0f, 0, false, i + 1);
    Random random(11);
    auto dealt = PropRules::ShuffleRecords(places, {}, random);
    auto byX = [](const CardData& a, const CardData& b) { return a.X < b.X; };
    std::sort(dealt.begin(), dealt.end(), byX);
    EXPECT_EQ(dealt, places);
}
