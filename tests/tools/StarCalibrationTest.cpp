// Star thresholds from the bot's wins: the rule on small score samples, the rewrite of a level
// file that touches nothing but its thresholds, and the shipped levels holding what the rule
// gives them today.

#include "levels/StarCalibration.h"
#include "levels/LevelCommands.h"
#include "levels/LevelSimulator.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pv::levels {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own under the system's temporary one, gone when the test ends.
class TempFolder {
public:
    TempFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() / (std::string("pv-calibrate-") + test->name());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// The level test files write their own complaints; the game's log lines would only repeat them.
class StarCalibrationFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([](LogLevel, std::string_view) {});
    }
    void TearDown() override { Log::SetSink({}); }
};

double ShareReaching(const std::vector<std::int32_t>& scores, std::int32_t threshold) {
    const auto reaching =
        std::count_if(scores.begin(), scores.end(), [&](std::int32_t s) { return s >= threshold; });
    return static_cast<double>(reaching) / static_cast<double>(scores.size());
}

std::vector<std::int32_t> Spread() {
    // 1007, 1107, ... 2907, handed over out of order.
    std::vector<std::int32_t> scores;
    for (int k = 19; k >= 0; k -= 2)
        scores.push_back(1007 + 100 * k);
    for (int k = 0; k < 20; k += 2)
        scores.push_back(1007 + 100 * k);
    return scores;
}

std::vector<std::int32_t> Seeded() {
    Random random(7);
    std::vector<std::int32_t> scores;
    for (int i = 0; i < 500; ++i)
        scores.push_back(40000 + random.Range(0, 9000) + random.Range(0, 9000));
    return scores;
}

std::vector<std::int32_t> Bunched() {
    // 6400, 6420, ... 6780: a small level, where most deals play out alike.
    std::vector<std::int32_t> scores;
    for (int k = 0; k < 20; ++k)
        scores.push_back(6400 + 20 * k);
    return scores;
}

TEST(StarCalibration, ThresholdsComeFromTheShareOfWinsThatReachThem) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> scores;
        std::int32_t cardCount;
        std::vector<std::int32_t> expected; // empty: only the general rules are checked
        bool floored = false;               // the floor lifts the first star out of the wins' reach
        bool cramped = false;               // too little room below three stars for both gaps
    };
    std::vector<std::int32_t> floorBelowStars(18, 2000);
    floorBelowStars.insert(floorBelowStars.end(), {100, 100});
    std::vector<std::int32_t> fewHighWins(17, 100);
    fewHighWins.insert(fewHighWins.end(), {10000, 10000, 10000});
    const Case cases[] = {
        // 19 of 20 reach 1107, 14 reach 1607, 7 reach 2307, already more than 12% of the bar
        // apart; stars round down, the bar (5% above 2907) rounds up.
        {"spread scores", Spread(), 10, {1100, 1600, 2300, 3060}},
        // Percentiles 6420, 6520, 6660 would share one spot on the bar: three stars keep theirs,
        // the lower ones step 12% of 7120 (854.4) below each other and round down.
        {"bunched scores", Bunched(), 16, {4940, 5800, 6660, 7120}},
        {"one score for every win", std::vector<std::int32_t>(20, 5000), 10, {3740, 4370, 5000, 5250}},
        {"a single win", {4321}, 10, {3220, 3770, 4320, 4540}},
        // Two wins of 100 would earn a first star below 30 a tile; the floor lifts it.
        {"floor of 30 a tile", floorBelowStars, 20, {600, 1740, 2000, 2100}, true},
        // Wins that score only their tiles: the gap wins over the floor, every win earns a star.
        {"floor gives way to the gap", std::vector<std::int32_t>(20, 600), 20, {440, 520, 600, 630}},
        {"three stars far below the best", fewHighWins, 1, {10, 20, 100, 10500}, false, true},
        {"many seeded wins", Seeded(), 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto stars = StarCalibration::Thresholds(c.scores, c.cardCount);
        if (!c.expected.empty()) {
            EXPECT_EQ(stars, c.expected);
        }
        ASSERT_EQ(stars.size(), 4u);
        for (std::size_t i = 0; i < stars.size(); ++i) {
            EXPECT_EQ(stars[i] % 10, 0) << i;
            if (i > 0) {
                EXPECT_GT(stars[i], stars[i - 1]) << i;
            }
        }
        // The markers stand at least 12% of the bar apart, and three stars keep their score.
        if (!c.cramped) {
            EXPECT_GE((stars[1] - stars[0]) * 100, 12 * stars[3]);
            EXPECT_GE((stars[2] - stars[1]) * 100, 12 * stars[3]);
        }
        auto sorted = c.scores;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(stars[2], StarCalibration::ScoreReachedBy(sorted, 35) / 10 * 10);
        // Each star is earned by at least its share of the wins, and the best win leaves the bar short.
        if (!c.floored) {
            EXPECT_GE(ShareReaching(c.scores, stars[0]), 0.95);
        }
        EXPECT_GE(ShareReaching(c.scores, stars[1]), 0.70);
        EXPECT_GE(ShareReaching(c.scores, stars[2]), 0.35);
        EXPECT_GT(stars[3], sorted.back());
    }
    EXPECT_TRUE(StarCalibration::Thresholds({}, 10).empty());
}

TEST(StarCalibration, ReplacesOnlyTheTopLevelStarScoreArray) {
    const std::vector<std::int32_t> stars{1, 2, 3, 4};
    struct Case {
        const char* what;
        std::string text;
        std::string expected; // empty: refused
    };
    const Case cases[] = {
        {"a nested key of that name stays", R"({"meta": {"starScore": [9]}, "starscore": [5, 6,
7, 8], "id": 1})",
         R"({"meta": {"starScore": [9]}, "starscore": [1, 2, 3, 4], "id": 1})"},
        {"missing", R"({"id": 1, "note": "starScore"})", ""},
        {"twice in two letter cases", R"({"starScore": [1, 2, 3], "STARSCORE": [4, 5, 6]})", ""},
        {"not an array", R"({"starScore": 7})", ""},
        {"never closes", R"({"starScore": [1, 2)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rewrite = StarCalibration::ReplaceStarScore(c.text, stars);
        if (c.expected.empty()) {
            EXPECT_FALSE(rewrite);
            EXPECT_FALSE(rewrite.Error.empty());
        } else {
            ASSERT_TRUE(rewrite) << rewrite.Error;
            EXPECT_EQ(*rewrite.Text, c.expected);
        }
    }
}

// A hand-made file (CRLF line ends, tabs, its own key order, the thresholds over two lines in
// another letter case, a note quoting them) keeps every byte but the thresholds' array.
TEST_F(StarCalibrationFiles, WriteChangesOnlyTheThresholds) {
    TempFolder folder;
    const std::string original =
        ReadBytes(fs::path(PV_SOURCE_DIR) / "tests/tools/fixtures/HandMadeLevel.json");
    const std::string oldArray = "[ 80,\r\n\t\t  4880, 8880,   12080 ]";
    const auto at = original.find(oldArray);
    ASSERT_NE(at, std::string::npos);
    const fs::path file = folder.Path() / "Level0.json";
    WriteBytes(file, original);

    std::ostringstream out, err;
    const Args args{file.string(), "--games", "200", "--write"};
    ASSERT_EQ(RunCalibrate(args, out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("; written"), std::string::npos) << out.str();

    const auto level = ReadPlayableLevel(file.string());
    ASSERT_TRUE(level) << level.Error;
    const auto proposal = StarCalibration::Propose(*level.Level, 200, StarCalibration::kDefaultSeed);
    ASSERT_EQ(proposal.Stars.size(), 4u);
    EXPECT_EQ(level.Level->starScore, proposal.Stars);
    const std::string newArray = fmt::format("[{}, {}, {}, {}]", proposal.Stars[0], proposal.Stars[1],
                                             proposal.Stars[2], proposal.Stars[3]);
    std::string expected = original;
    expected.replace(at, oldArray.size(), newArray);
    EXPECT_EQ(ReadBytes(file), expected);

    // Run again, the file already holds the thresholds and is left alone.
    std::ostringstream again;
    EXPECT_EQ(RunCalibrate(args, again, err), 0);
    EXPECT_NE(again.str().find("; unchanged"), std::string::npos) << again.str();
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(StarCalibrationFiles, AFileItCannotRewriteIsLeftWhole) {
    TempFolder folder;
    std::string text = ReadBytes(fs::path(PV_SOURCE_DIR) / "tests/tools/fixtures/HandMadeLevel.json");
    // The reader takes the later of two keys that differ in letter case; which one a designer
    // meant is not the tool's guess.
    text.insert(text.find("\"cardCount\""), "\"STARSCORE\": [100, 200, 300, 400], ");
    const fs::path file = folder.Path() / "Level0.json";
    WriteBytes(file, text);

    std::ostringstream out, err;
    EXPECT_EQ(RunCalibrate({file.string(), "--games", "50", "--write"}, out, err), 1);
    EXPECT_NE(out.str().find("2 starScore keys"), std::string::npos) << out.str();
    EXPECT_EQ(ReadBytes(file), text);
    EXPECT_FALSE(fs::exists(folder.Path() / "Level0.json.calibrate.tmp"));

    std::ostringstream usage;
    EXPECT_EQ(RunCalibrate({file.string(), "--games", "0"}, out, usage), 2);
    EXPECT_NE(usage.str().find("--games needs"), std::string::npos) << usage.str();
}

// The shipped files hold what the rule gives them; a change to the bot or the scoring that moves
// the stars shows here, and `plumvale-levels calibrate --write` brings the files along.
TEST_F(StarCalibrationFiles, ShippedLevelsHoldTheirCalibratedThresholds) {
    for (const char* name : {"Level0", "Level10", "Level20"}) {
        SCOPED_TRACE(name);
        const auto level = ReadPlayableLevel(
            (fs::path(PV_SOURCE_DIR) / "assets/Levels" / (std::string(name) + ".json")).string());
        ASSERT_TRUE(level) << level.Error;
        const auto proposal = StarCalibration::Propose(*level.Level);
        EXPECT_EQ(level.Level->starScore, proposal.Stars);
        // Three stars are within the bot's reach, and it averages about two a win or more.
        double stars = 0;
        int three = 0;
        for (std::int32_t score : proposal.Wins) {
            const int earned = LevelSimulator::Stars(proposal.Stars, score);
            stars += earned;
            three += earned == 3 ? 1 : 0;
        }
        EXPECT_GT(three, 0);
        EXPECT_GE(stars / static_cast<double>(proposal.Wins.size()), 1.9);
    }
}

} // namespace
} // namespace pv::levels
