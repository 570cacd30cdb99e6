/*
 * Checks a tile's label: two to the power of its value, cut to whole thousands with a K from 16384
 * on, empty outside 1 to 63.
 */
#include "core/CardLabel.h"

#include <gtest/gtest.h>

using namespace pv;

TEST(CardLabel, PowersOfTwoThenTruncatedThousands) {
    const std::pair<int, const char*> cases[] = {
        {1, "2"},    {2, "4"},    {10, "1024"}, {13, "8192"},  {14, "16K"},
        {15, "32K"}, {16, "65K"}, {17, "131K"}, {20, "1048K"}, {63, "9223372036854775K"},
        {0, ""},     {-3, ""},    {64, ""},
    };
    for (const auto& [value, label] : cases)
        EXPECT_EQ(CardLabel(value), label) << value;
}
