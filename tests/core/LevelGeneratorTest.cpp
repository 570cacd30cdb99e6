// The level generator and the bot that judges its levels: what the generator hands out must pass
// the designer's check, stay on the board and play as hard as planned, the plan must follow the
// designed curve, and both bots must play by the game's rules (no covered tile ever taken, the
// tray's scores to the point).

#include "levels/LevelGenerator.h"
#include "levels/LevelCommands.h"
#include "levels/LevelSimulator.h"

#include "core/CoverMap.h"
#include "core/MergeRules.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace pv;
using namespace pv::levels;

namespace {

// A failed pool search logs a line per refused count while the plan looks for makeable ones.
class QuietLog : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([](LogLevel, std::string_view) {});
    }
    void TearDown() override { Log::SetSink({}); }
};

class GeneratedLevels : public QuietLog {};
class SimulatedGames : public QuietLog {};

// The first level, the first with five values, and a deep one that leans to one side.
constexpr int kSampled[] = {0, 10, 98};

// The thresholds a made level starts with before calibration, worked out by hand from its tile
// count c and value count d: 230c plus 100d, 1.5(100d + 300), 2(100d + 400) and 2(100d + 600)
// per pair of tiles, 6000 less below level 10.
const std::map<int, std::vector<std::int32_t>> kDraftStars = {
    {0, {1070, 6470, 10970, 14570}},    // 19 tiles, 3 values
    {10, {25190, 43390, 58990, 69390}}, // 53 tiles, 5 values
    {98, {26910, 45310, 61410, 70610}}, // 47 tiles, 7 values
};

// Each level is made once for the whole program; a deep one takes the generator a while, since
// its bot plays every candidate layout.
const GameLevel& Made(int index, std::uint64_t seed = 1) {
    static std::map<std::pair<int, std::uint64_t>, GameLevel> made;
    const auto key = std::make_pair(index, seed);
    if (auto it = made.find(key); it != made.end()) return it->second;
    auto result = LevelGenerator::Generate(index, seed);
    EXPECT_TRUE(result) << result.Error;
    return made[key] = result ? *result.Level : GameLevel{};
}

GameLevel MakeLevel(std::vector<std::vector<std::vector<float>>> layers, int difficult) {
    GameLevel level;
    level.difficult = difficult;
    level.layers = std::move(layers);
    level.cardCount = static_cast<std::int32_t>(level.PositionCount());
    level.starScore = {1000, 2000, 3000, 4000};
    return level;
}

} // namespace

TEST_F(GeneratedLevels, GeneratedLevelsPassTheCheckAndFitThePlan) {
    for (int index : kSampled) {
        SCOPED_TRACE(index);
        const GameLevel& level = Made(index);
        const LevelPlan plan = LevelGenerator::Plan(index);
        const std::string text = LevelGenerator::ToJson(level);
        EXPECT_EQ(CheckLevelText(text, "Level" + std::to_string(index) + ".json"), "");

        // What the file says is what was made.
        const auto reread = GameLevel::FromJson(text);
        ASSERT_TRUE(reread) << reread.Error;
        EXPECT_EQ(reread.Level->layers, level.layers);
        EXPECT_EQ(level.id, index);
        // The planned sizes, or any a level needs to be as hard as planned.
        EXPECT_GE(level.cardCount, std::min(plan.MinTiles, 30));
        EXPECT_LE(level.cardCount, std::max(plan.MaxTiles, 168));
        EXPECT_GE(static_cast<int>(level.layers.size()), LevelGenerator::kMinLayers);
        EXPECT_LE(static_cast<int>(level.layers.size()), LevelGenerator::kMaxLayers);
        EXPECT_EQ(level.difficult, plan.Difficult);
        EXPECT_EQ(level.starScore, kDraftStars.at(index));
        // Deals the generator never saw land in the planned window, give or take their noise.
        const double rate = LevelSimulator(level).Run(600, 4242).WinRate();
        EXPECT_GE(rate, plan.MinWinRate - 0.06);
        EXPECT_LE(rate, plan.MaxWinRate + 0.06);
        // Even the smallest level asks for some score before its first star.
        EXPECT_GT(level.starScore[0], 0);

        float low = 0, high = 0;
        for (const auto& layer : level.layers) {
            ASSERT_FALSE(layer.empty());
            for (const auto& p : layer) {
                EXPECT_LE(std::fabs(p[0]), LevelGenerator::kMaxX);
                EXPECT_LE(std::fabs(p[1]), LevelGenerator::kMaxY);
                low = std::min(low, p[1]);
                high = std::max(high, p[1]);
            }
        }
        // Centred on the board up and down too, to the half-tile grid's quarter.
        EXPECT_LE(std::fabs(low + high), 0.5f);
    }
}

TEST_F(GeneratedLevels, StraightLevelsAreTheirOwnMirrorImageAndLeaningOnesAreNot) {
    for (int index : kSampled) {
        SCOPED_TRACE(index);
        const GameLevel& level = Made(index);
        bool mirroredEverywhere = true;
        for (std::size_t k = 0; k < level.layers.size(); ++k) {
            std::multiset<std::pair<float, float>> tiles, mirrored;
            for (const auto& p : level.layers[k]) {
                tiles.insert({p[0], p[1]});
                mirrored.insert({p[0] == 0.0f ? 0.0f : -p[0], p[1]});
            }
            mirroredEverywhere = mirroredEverywhere && tiles == mirrored;
        }
        EXPECT_EQ(mirroredEverywhere, LevelGenerator::Plan(index).Lean == 0);
    }
}

TEST_F(GeneratedLevels, UpperLayersRestOnTheLayerBelow) {
    const GameLevel& level = Made(98);
    for (std::size_t k = 1; k < level.layers.size(); ++k)
        for (const auto& p : level.layers[k]) {
            const FloatVec2 here(p[0], p[1]);
            const bool rests =
                std::any_of(level.layers[k - 1].begin(), level.layers[k - 1].end(), [&](const auto& q) {
                    return CoverMap::Overlaps(here, {q[0], q[1]});
                });
            EXPECT_TRUE(rests) << "layer " << k << " at (" << p[0] << ", " << p[1] << ")";
        }
}

TEST_F(GeneratedLevels, ThePlanRunsASawtoothDownToASteadyBand) {
    std::set<std::string_view> shapes;
    int leaning = 0;
    std::vector<int> hardOnes;
    for (int index = 0; index < 300; ++index) {
        SCOPED_TRACE(index);
        const LevelPlan plan = LevelGenerator::Plan(index);
        // One more value at each of the remote steps' default levels.
        const int difficult = index < 3 ? 3 : index < 10 ? 4 : index < 50 ? 5 : index < 90 ? 6 : 7;
        EXPECT_EQ(plan.Difficult, difficult);
        EXPECT_LT(plan.MinWinRate, plan.WinRate);
        EXPECT_GT(plan.MaxWinRate, plan.WinRate);
        if (index < 10) {
            EXPECT_GE(plan.MinWinRate, 0.95);
        }
        if (index >= 99) {
            EXPECT_GE(plan.MinWinRate, 0.45);
            EXPECT_LE(plan.MaxWinRate, 0.70);
        }
        EXPECT_GE(plan.MinWinRate, 0.25);
        // A level notably harder than the one before and the one after: the sawtooth's teeth.
        if (index >= 11) {
            const double before = LevelGenerator::Plan(index - 1).WinRate;
            const double after = LevelGenerator::Plan(index + 1).WinRate;
            if (plan.WinRate + 0.04 < before && plan.WinRate + 0.1 < after) {
                hardOnes.push_back(index);
                // The sizes run the same teeth: the hard level the biggest of the three.
                EXPECT_GT(plan.Tiles, LevelGenerator::Plan(index - 1).Tiles);
                EXPECT_GT(plan.Tiles, LevelGenerator::Plan(index + 1).Tiles * 3 / 2);
            }
        }
        shapes.insert(plan.Shape);
        leaning += plan.Lean != 0 ? 1 : 0;
    }
    ASSERT_GE(hardOnes.size(), 2u);
    for (std::size_t i = 1; i < hardOnes.size(); ++i) {
        EXPECT_GE(hardOnes[i] - hardOnes[i - 1], 5);
        EXPECT_LE(hardOnes[i] - hardOnes[i - 1], 10);
    }
    EXPECT_LE(hardOnes.front(), 20);
    EXPECT_EQ(LevelGenerator::Plan(0).Layers, LevelGenerator::kMinLayers);
    EXPECT_GE(shapes.size(), 12u);
    EXPECT_GE(leaning, 50);
    EXPECT_LE(leaning, 250);
}

TEST_F(GeneratedLevels, TheSameIndexAndSeedMakeTheSameLevel) {
    const std::string first = LevelGenerator::ToJson(Made(5, 1));
    EXPECT_EQ(LevelGenerator::ToJson(Made(5, 1)), first);
    EXPECT_NE(LevelGenerator::ToJson(Made(5, 2)), first);
    EXPECT_FALSE(LevelGenerator::Generate(-1, 1));
}

TEST(LevelSimulator, ATakeScoresWhatTheTrayWould) {
    using R = MergeRules;
    struct Case {
        std::vector<std::int32_t> tray;
        std::int32_t value;
        std::int32_t points;
        std::vector<std::int32_t> after;
    };
    const Case cases[] = {
        {{5, 3}, 3, 30 + R::ComboScore(1, 3), {5, 4}},
        {{4, 2}, 1, 30, {4, 2, 1}},
        // The guided cascade: one 2 merges all the way up to an 8.
        {{7, 6, 5, 4, 3, 2},
         2,
         30 + R::ComboScore(1, 2) + R::ComboScore(2, 3) + R::ComboScore(3, 4) + R::ComboScore(4, 5) +
             R::ComboScore(5, 6) + R::ComboScore(6, 7),
         {8}},
        // A tray left unsettled by an undo: the 2s come after the chained 3s, so they start a new
        // chain and score a first merge, not a third.
        {{5, 5, 3, 3, 2, 2},
         1,
         30 + R::ComboScore(1, 5) + R::ComboScore(2, 3) + R::ComboScore(1, 2),
         {6, 4, 3, 1}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> tray = c.tray;
        EXPECT_EQ(LevelSimulator::Take(tray, c.value), c.points) << c.value;
        EXPECT_EQ(tray, c.after);
        // The bot's quick count of the cascade agrees with playing it out, on any settled tray.
        if (MergeRules::MergeIndex(c.tray) < 0) {
            EXPECT_EQ(LevelSimulator::CascadeLength(c.tray, c.value),
                      static_cast<int>(c.tray.size() + 1 - c.after.size()));
        }
    }
}

TEST(LevelSimulator, StarsCountTheThresholdsReached) {
    const std::vector<std::int32_t> stars{1000, 2000, 3000, 4000};
    const std::pair<std::int32_t, int> cases[] = {{999, 0}, {1000, 1}, {2500, 2}, {3000, 3}, {9000, 3}};
    for (const auto& [score, count] : cases)
        EXPECT_EQ(LevelSimulator::Stars(stars, score), count) << score;
}

// Three tiles in a row, dealt 2, 1, 1: the bot starts low and then takes what merges.
TEST(LevelSimulator, TheBotTakesTheLowestTileThenWhatMerges) {
    const LevelSimulator sim(MakeLevel({{{-1, 0}, {0, 0}, {1, 0}}}, 2));
    const auto game = sim.Play({2, 1, 1});
    EXPECT_TRUE(game.Won);
    EXPECT_EQ(game.Taken, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(game.Score, 3 * 30 + 2 * MergeRules::ComboScore(1, 1));
    EXPECT_EQ(game.Tray, (std::vector<std::int32_t>{3}));
}

TEST_F(SimulatedGames, TheBotNeverTakesACoveredTile) {
    // A tile across two others must go first, even though the 1s beneath it are lower.
    const LevelSimulator bridge(MakeLevel({{{0, 0}, {1, 0}}, {{0.5f, 0}}}, 2));
    EXPECT_EQ(bridge.Play({1, 1, 2}).Taken.front(), 2);

    // Whole games on a deep generated level, every take checked against the tiles still there.
    const GameLevel& level = Made(98);
    const LevelSimulator sim(level);
    Random random(3);
    for (int game = 0; game < 8; ++game) {
        // Both bots: the greedy one, and the one that takes any open tile.
        const auto bot = game % 2 ? LevelSimulator::Bot::Random : LevelSimulator::Bot::Greedy;
        const auto played = sim.Play(sim.Deal(random), bot, &random);
        std::vector<bool> gone(sim.Tiles().size(), false);
        for (int taken : played.Taken) {
            const auto& tile = sim.Tiles()[static_cast<std::size_t>(taken)];
            for (std::size_t other = 0; other < sim.Tiles().size(); ++other) {
                const auto& above = sim.Tiles()[other];
                EXPECT_FALSE(!gone[other] && above.Layer > tile.Layer &&
                             CoverMap::Overlaps(tile.Position, above.Position))
                    << "game " << game << " took tile " << taken << " from under tile " << other;
            }
            gone[static_cast<std::size_t>(taken)] = true;
        }
        if (played.Won) {
            EXPECT_EQ(played.Taken.size(), sim.Tiles().size());
        } else {
            EXPECT_EQ(played.Tray.size(), LevelSimulator::kTraySlots) << "a game is only lost on a full tray";
        }
    }
}

TEST_F(SimulatedGames, RunsAreRepeatableAndLossesEarnNoStars) {
    const LevelSimulator sim(Made(98));
    const auto first = sim.Run(40, 11);
    const auto again = sim.Run(40, 11);
    EXPECT_EQ(first.Games, 40);
    EXPECT_EQ(again.Wins, first.Wins);
    EXPECT_DOUBLE_EQ(again.MeanScore, first.MeanScore);
    EXPECT_GT(first.MeanScore, 0.0);
    // A loss counts no stars, so the mean is at most three per win.
    EXPECT_LE(first.MeanStars, 3.0 * first.WinRate() + 1e-9);

    // The random bot's games repeat with the seed too, and on a deep level it wins far less.
    const auto randomFirst = sim.Run(200, 5, nullptr, LevelSimulator::Bot::Random);
    EXPECT_EQ(sim.Run(200, 5, nullptr, LevelSimulator::Bot::Random).Wins, randomFirst.Wins);
    EXPECT_LT(randomFirst.WinRate(), sim.Run(200, 5).WinRate() - 0.3);

    // A level that cannot be dealt plays no games.
    EXPECT_EQ(LevelSimulator(MakeLevel({{{0, 0}, {1, 0}, {2, 0}}}, 2)).Run(5, 1).Games, 0);
}
