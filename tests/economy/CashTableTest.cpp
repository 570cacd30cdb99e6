// The cash table the game ships: every version reads whole, and what it can grant stays under the
// ceiling of the balance.
#include "economy/CashTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace pv;

TEST(ShippedCashTable, EveryVersionReadsWholeAndGrantsLessThanTheCeiling) {
    std::ifstream file(std::string(PV_SOURCE_DIR) + "/assets/Data/base.txt");
    ASSERT_TRUE(file) << "assets/Data/base.txt";
    std::stringstream text;
    text << file.rdbuf();
    const Decimal ceiling = *Decimal::Parse(CashTable::kCashTotal);

    std::string version;
    int versions = 0;
    std::istringstream all(text.str());
    while (std::getline(all, version, '#')) {
        SCOPED_TRACE("version " + std::to_string(versions));
        ++versions;
        ASSERT_TRUE(CashTable::Instance().InitCash(version));
        const auto& table = CashTable::Instance().cashData;
        ASSERT_FALSE(table.empty());
        Decimal total;
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The window grants the rewards by their index, from 0 without gaps.
            EXPECT_EQ(table[i].first, static_cast<std::int32_t>(i));
            EXPECT_GT(table[i].second, Decimal());
            // Each reward is no more than the one before it: the steps shrink toward the ceiling.
            if (i > 0) {
                EXPECT_LE(table[i].second, table[i - 1].second) << i;
            }
            total += table[i].second;
        }
        EXPECT_LT(total, ceiling);
    }
    EXPECT_GE(versions, 1);
}
