// The board makes a level's value pool while its layers fly in; it has to stay far below a frame.

#include "core/CardController.h"
#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

// From the smallest regular level to the largest boards the game can show, easy to hard, then a
// board four times the largest with twice its values, which shows how the cost grows.
constexpr std::pair<int, int> kLevels[] = {{20, 3},  {36, 4},  {45, 4},  {60, 6},  {90, 6},
                                           {120, 7}, {150, 8}, {180, 8}, {210, 9}, {600, 16}};

void BM_ResolveLevel(benchmark::State& state) {
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
    const auto [total, size] = kLevels[state.range(0)];
    state.SetLabel(std::to_string(total) + " tiles, " + std::to_string(size) + " values");
    for (auto _ : state) {
        auto pool = pv::CardController::ResolveLevel(total, size, 0);
        benchmark::DoNotOptimize(pool);
    }
    pv::Log::SetSink({});
}
BENCHMARK(BM_ResolveLevel)->DenseRange(0, static_cast<int>(std::size(kLevels)) - 1);

// The whole table per iteration (the regular levels only), so one median stands for a mixed run of levels.
void BM_ResolveLevelTable(benchmark::State& state) {
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < std::size(kLevels); ++i) {
            const auto [total, size] = kLevels[i];
            auto pool = pv::CardController::ResolveLevel(total, size, 0);
            benchmark::DoNotOptimize(pool);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kLevels) - 1));
    pv::Log::SetSink({});
}
BENCHMARK(BM_ResolveLevelTable);

} // namespace
