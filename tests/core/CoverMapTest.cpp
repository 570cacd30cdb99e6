/*
 * Checks which places on stacked layers cover one another. Slot hands out an index for a layer and
 * a point, and Above, Below and Covered then work on those indices. Covered also takes a predicate
 * that says which slots currently hold something, so the map itself knows geometry alone.
 */
#include "core/CoverMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pv;

TEST(CoverMap, OverlapIsTheNinePointsAroundAPlace) {
    struct Case {
        FloatVec2 other;
        bool overlaps;
    };
    // Each axis must differ by 0, 0.5 or -0.5 within a tiny tolerance, so 0.25 is no overlap
    // although the tiles would intersect.
    const Case cases[] = {{{0, 0}, true},
                          {{0.5f, -0.5f}, true},
                          {{-0.5f, 0.5f}, true},
                          {{0.5f, 0}, true},
                          {{0, -0.5f}, true},
                          {{1, 0}, false},
                          {{0, 1}, false},
                          {{1, 1}, false},
                          {{0.5f, 1}, false},
                          {{0.25f, 0}, false},
                          {{0.5000005f, 0.5f}, true},
                          {{0.50001f, 0.5f}, false},
                          {{-1.5f, 0.5f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CoverMap::Overlaps({0, 0}, c.other), c.overlaps) << c.other.X << ", " << c.other.Y;
    // Away from the origin the same steps hold in float arithmetic.
    EXPECT_TRUE(CoverMap::Overlaps({3.5f, -2.0f}, {4.0f, -2.5f}));
    EXPECT_FALSE(CoverMap::Overlaps({3.5f, -2.0f}, {4.5f, -2.5f}));
}

TEST(CoverMap, OnlyHigherLayersCoverAndListsRunByLayer) {
    CoverMap map;
    const int base = map.Slot(0, {0, 0});
    const int beside = map.Slot(0, {0.5f, 0}); // same layer: never a cover
    const int top2 = map.Slot(2, {0.5f, -0.5f});
    const int top1 = map.Slot(1, {0, 0.5f});
    const int far = map.Slot(1, {1, 0});

    // Above runs upwards from the nearest layer, Below downwards, so top1 comes before top2
    // although it was added later.
    EXPECT_EQ(map.Above(base), (std::vector<int>{top1, top2}));
    // (0.5, -0.5) lies over (1, 0) of layer 1 as well; (0, 0.5) is a whole tile away in y.
    EXPECT_EQ(map.Below(top2), (std::vector<int>{far, base, beside}));
    EXPECT_EQ(map.Below(far), (std::vector<int>{beside}));
    EXPECT_EQ(map.Slot(0, {0.0000004f, 0}), base); // the same place is found, not added
    EXPECT_EQ(map.Size(), 5);

    const auto blocking = [](std::vector<int> held) {
        return [held](int slot) { return std::find(held.begin(), held.end(), slot) != held.end(); };
    };
    // Slots beside or beneath do not count, even when the predicate reports them as held.
    EXPECT_TRUE(map.Covered(base, blocking({top2})));
    EXPECT_FALSE(map.Covered(base, blocking({far, beside})));
    EXPECT_FALSE(map.Covered(top2, blocking({base, top1, beside, far})));
}

TEST(CoverMap, ClearStartsANewGeneration) {
    CoverMap map;
    map.Slot(0, {0, 0});
    const auto before = map.Generation();
    map.Clear();
    EXPECT_EQ(map.Size(), 0);
    EXPECT_NE(map.Generation(), before);
    EXPECT_EQ(map.Find(0, {0, 0}), -1);
    // A negative layer is refused with -1, the same answer Find gives for an unknown place.
    EXPECT_EQ(map.Slot(-1, {0, 0}), -1);
}
