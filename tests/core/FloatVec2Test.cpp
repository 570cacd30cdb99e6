/*
 * Checks that two points are equal when both axes differ by at most a millionth, measured in
 * double.
 */
#include "core/FloatVec2.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pv;

TEST(FloatVec2, EqualWithinAMillionthOnEachAxis) {
    // Any comparison with NaN is false, so a point holding one does not even equal itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        FloatVec2 a, b;
        bool equal;
    };
    const Case cases[] = {
        {{1, 2}, {1, 2}, true},
        {{1, 2}, {1.0000005f, 2}, true},
        {{1, 2}, {1.00001f, 2}, false},
        {{1, 2}, {1, 2.00001f}, false},
        // 1e-6f is a hair below 1e-6 in double, so the comparison in double keeps it equal.
        {{0, 0}, {1e-6f, 0}, true},
        {{0, 0}, {0, -1e-6f}, true},
        {{0, 0}, {2e-6f, 0}, false},
        {{-0.5f, 0.5f}, {0.5f, 0.5f}, false},
        {{nan, 0}, {nan, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.a.X << "," << c.a.Y << " vs " << c.b.X << "," << c.b.Y;
        // Swapping the operands or passing bare coordinates must give the same answer.
        EXPECT_EQ(c.b.Equals(c.a), c.equal);
        EXPECT_EQ(c.a.Equals(c.b.X, c.b.Y), c.equal);
    }
    EXPECT_TRUE(FloatVec2().Equals(0.0f, 0.0f));
}
