// The snapshot's stored form, its strict reader and the check against the level it would resume.
#include "core/LevelHistoryData.h"
#include "core/GameLevel.h"
#include "core/GameTestLevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

// Five places in a row and one above the second and third.
GameLevel RowAndCap() {
    // Layer 0 holds x -1 to 3 at y 0, and layer 1 holds the single place (0.5, 0). The cases below
    // that move a tile rely on exactly these coordinates.
    auto read =
        GameLevel::FromJson(LevelJson(4, 3, {{{-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0.5f, 0}}}));
    EXPECT_TRUE(read) << read.Error;
    return *read.Level;
}

// Each entry is layer, X, Y and value. Only three of the level's six places are filled, because
// tiles already taken leave gaps that are still a legal position. The tray runs from high to low.
// Validate must accept this snapshot as it stands, or the refusals built on it below prove
// nothing.
LevelHistoryData Good() {
    return Snapshot(4, 2, {{0, -1, 0, 1}, {0, 2, 0, 6}, {1, 0.5f, 0, 3}}, {5, 3}, 230);
}

} // namespace

TEST(LevelHistoryJson, OneCompactLineWithTheKeysInOrder) {
    LevelHistoryData data = Snapshot(4, 2, {{0, -1, 0, 1}, {1, 0.5f, 0, 3}}, {5, 3}, 230);
    data.CardGroupList[0][0].IsCover = true;
    // The text is compared as a whole, so key order, missing spaces and the decimal in -1.0 are
    // all part of the stored form. One cover flag is set so that both true and false appear.
    EXPECT_EQ(data.ToJson(),
              R"({"CardGroupList":[[{"X":-1.0,"Y":0.0,"GroupIndex":0,"IsCover":true,"Value":1}],)"
              R"([{"X":0.5,"Y":0.0,"GroupIndex":1,"IsCover":false,"Value":3}]],)"
              R"("MergeCardValueList":[5,3],"Score":230,"Level":4})");
}

TEST(LevelHistoryJson, ReadsBackWhatItWrote) {
    LevelHistoryData data = Good();
    data.CardGroupList.emplace_back(); // an emptied layer stays in line
    data.CardGroupList[0][1].X = 0.1f; // a float without a short decimal form
    data.Level = -1;
    // The reader gets no level to compare with, so X 0.1 and level -1 pass here. Whether they fit
    // a level is a question for Validate.
    const LevelHistoryResult read = LevelHistoryData::FromJson(data.ToJson());
    ASSERT_TRUE(read) << read.Error;
    EXPECT_EQ(read.Data->CardGroupList, data.CardGroupList);
    EXPECT_EQ(read.Data->MergeCardValueList, data.MergeCardValueList);
    EXPECT_EQ(read.Data->Score, data.Score);
    EXPECT_EQ(read.Data->Level, data.Level);
}

TEST(LevelHistoryJson, AnythingButTheStoredShapeIsRefusedWithItsReason) {
    const std::string good = Good().ToJson();
    // Most entries break one rule in otherwise well-formed text: a missing or extra key, a number
    // for a flag, a fraction for a value. 1e300 is beyond the range of a float, and 4294967296 is
    // 2^32, which would wrap to 0 in 32 bits. The tray of eight has one value more than the full
    // tray of seven used below.
    const std::string cases[] = {
        "",
        "garbage",
        good.substr(0, good.size() / 2),
        "[1, 2, 3]",
        R"({"CardGroupList":[],"MergeCardValueList":[],"Score":0})",
        R"({"CardGroupList":[],"MergeCardValueList":[],"Score":0,"Level":1,"Extra":2})",
        R"({"CardGroupList":[[{"X":0,"Y":0,"GroupIndex":0,"IsCover":1,"Value":2}]],"MergeCardValueList":[],"Score":0,"Level":1})",
        R"({"CardGroupList":[[{"X":0,"Y":0,"GroupIndex":0,"IsCover":false,"Value":2.5}]],"MergeCardValueList":[],"Score":0,"Level":1})",
        R"({"CardGroupList":[[{"X":"0","Y":0,"GroupIndex":0,"IsCover":false,"Value":2}]],"MergeCardValueList":[],"Score":0,"Level":1})",
        R"({"CardGroupList":[[{"X":1e300,"Y":0,"GroupIndex":0,"IsCover":false,"Value":2}]],"MergeCardValueList":[],"Score":0,"Level":1})",
        R"({"CardGroupList":{},"MergeCardValueList":[],"Score":0,"Level":1})",
        R"({"CardGroupList":[],"MergeCardValueList":[1,1,1,1,1,1,1,1],"Score":0,"Level":1})",
        R"({"CardGroupList":[],"MergeCardValueList":[],"Score":"230","Level":1})",
        R"({"CardGroupList":[],"MergeCardValueList":[],"Score":4294967296,"Level":1})",
        std::string(100, '[') + std::string(100, ']'),
    };
    for (const std::string& text : cases) {
        const LevelHistoryResult read = LevelHistoryData::FromJson(text);
        EXPECT_FALSE(read) << text;
        EXPECT_FALSE(read.Error.empty()) << text;
    }
}

TEST(LevelHistoryValidate, OnlyAPositionOfThisLevelThatAPlayCanGoOnFromIsResumed) {
    const GameLevel level = RowAndCap();
    EXPECT_EQ(Good().Validate(level), "");

    struct Case {
        const char* what;
        LevelHistoryData data;
    };
    // Every call starts from a fresh Good(), so changes do not add up from case to case. A new
    // case should break one rule only, since the loop below accepts a refusal for whatever reason.
    auto with = [](auto change) {
        LevelHistoryData data = Good();
        change(data);
        return data;
    };
    // The changes keep the other rules intact. X 0.5 is a place of layer 1 but not of layer 0, and
    // X 2 the reverse. A tray of 5, -1 or 5, 0 is still in falling order, so only the value itself
    // can be refused.
    const Case cases[] = {
        {"more groups than layers", with([](auto& d) { d.CardGroupList.emplace_back(); })},
        {"fewer groups than layers", with([](auto& d) { d.CardGroupList.pop_back(); })},
        {"a tile off its layer's places", with([](auto& d) { d.CardGroupList[0][0].X = 0.5f; })},
        {"a tile on a place of another layer", with([](auto& d) { d.CardGroupList[1][0].X = 2; })},
        {"two tiles on one place", with([](auto& d) { d.CardGroupList[0][1].X = -1; })},
        {"a tile naming another group", with([](auto& d) { d.CardGroupList[0][0].GroupIndex = 1; })},
        {"a negative value", with([](auto& d) { d.CardGroupList[0][0].Value = -3; })},
        {"a value of no tile", with([](auto& d) { d.CardGroupList[0][0].Value = 2147483647; })},
        {"a negative tray value", with([](auto& d) { d.MergeCardValueList[1] = -1; })},
        {"a tray value of 0", with([](auto& d) { d.MergeCardValueList[1] = 0; })},
        {"an unsorted tray", with([](auto& d) {
             d.MergeCardValueList = {3, 5};
         })},
        {"a full tray", with([](auto& d) { d.MergeCardValueList = {9, 8, 7, 6, 5, 4, 3}; })},
        {"an empty board", with([](auto& d) {
             // The tiles go but both groups stay, so the group count still matches the level's two
             // layers.
             for (auto& g : d.CardGroupList)
                 g.clear();
         })},
        {"a negative score", with([](auto& d) { d.Score = -30; })},
        {"a score out of reach", with([](auto& d) { d.Score = 2000000000; })},
    };
    for (const Case& c : cases)
        EXPECT_NE(c.data.Validate(level), "") << c.what;
}
