// The level report plays a thousand deals of every shipped level with the greedy bot, and the
// generator many more while it searches: one core has to play the largest shipped level
// thousands of times a second. Each iteration deals and plays one whole game.

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "levels/LevelCommands.h"
#include "levels/LevelSimulator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// The shipped level with the most tiles (the first of equals in file order).
pv::GameLevel LargestShippedLevel(std::string& name) {
    pv::GameLevel largest;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(PV_SOURCE_DIR) / "assets/Levels")) {
        if (entry.path().stem() == "Level-1") continue;
        const auto read = pv::levels::ReadPlayableLevel(entry.path().string());
        if (read && read.Level->cardCount > largest.cardCount) {
            largest = *read.Level;
            name = entry.path().filename().string();
        }
    }
    return largest;
}

void PlayGames(benchmark::State& state, pv::levels::LevelSimulator::Bot bot) {
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
    std::string name;
    const pv::GameLevel level = LargestShippedLevel(name);
    const pv::levels::LevelSimulator sim(level);
    pv::Random random(1);
    std::int64_t wins = 0;
    for (auto _ : state) {
        const auto game = sim.Play(sim.Deal(random), bot, &random);
        wins += game.Won ? 1 : 0;
        benchmark::DoNotOptimize(game.Score);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(name + ", " + std::to_string(level.cardCount) + " tiles in " +
                   std::to_string(level.layers.size()) + " layers");
    state.counters["won"] =
        benchmark::Counter(static_cast<double>(wins) / static_cast<double>(state.iterations()));
    pv::Log::SetSink({});
}

void BM_GreedyPlaysOfTheLargestLevel(benchmark::State& state) {
    PlayGames(state, pv::levels::LevelSimulator::Bot::Greedy);
}
BENCHMARK(BM_GreedyPlaysOfTheLargestLevel);

void BM_RandomPlaysOfTheLargestLevel(benchmark::State& state) {
    PlayGames(state, pv::levels::LevelSimulator::Bot::Random);
}
BENCHMARK(BM_RandomPlaysOfTheLargestLevel);

} // namespace
