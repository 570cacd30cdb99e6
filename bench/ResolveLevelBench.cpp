// The board makes a level's value pool while its layers fly in; it has to stay far below a frame.

#include "core/CardController.h"
#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// From the smallest regular level to the largest boards the game can show, easy to hard, then
// boards far beyond any level, which show how the cost grows with tiles and values: 4, 16 and 64
// times the tiles at twice the values, then 16 and 64 times the tiles at four times the values.
constexpr std::pair<int, int> kLevels[] = {{20, 3},    {36, 4},    {45, 4},    {60, 6},   {90, 6},
                                           {120, 7},   {150, 8},   {180, 8},   {210, 9},  {600, 16},
                                           {2400, 16}, {9600, 16}, {2400, 32}, {9600, 32}};
// The table run below stops before the boards beyond the levels.
constexpr std::size_t kRegularLevels = 9;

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

// Only writing a pool of the same shape, one run of tiles per value, as ResolveLevel writes its
// answer: the part of its cost that has to grow with the board.
void BM_WritePool(benchmark::State& state) {
    const auto [total, size] = kLevels[state.range(0)];
    state.SetLabel(std::to_string(total) + " tiles, " + std::to_string(size) + " values");
    for (auto _ : state) {
        std::vector<std::int32_t> pool;
        pool.reserve(static_cast<std::size_t>(total));
        for (int i = 0; i < size; ++i)
            pool.insert(pool.end(), static_cast<std::size_t>(total / size + (i < total % size)), size - i);
        benchmark::DoNotOptimize(pool);
    }
}
BENCHMARK(BM_WritePool)->DenseRange(6, static_cast<int>(std::size(kLevels)) - 1);

// The whole table per iteration (the regular levels only), so one median stands for a mixed run of levels.
void BM_ResolveLevelTable(benchmark::State& state) {
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
    for (auto _ : state) {
        for (std::size_t i = 0; i < kRegularLevels; ++i) {
            const auto [total, size] = kLevels[i];
            auto pool = pv::CardController::ResolveLevel(total, size, 0);
            benchmark::DoNotOptimize(pool);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRegularLevels));
    pv::Log::SetSink({});
}
BENCHMARK(BM_ResolveLevelTable);

} // namespace
