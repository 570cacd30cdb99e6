// The snapshot is written after every settled tap and read once per level load; both must stay far
// below a frame for the biggest board the game shows (150 tiles in 8 layers, a full tray).

#include "core/GameLevel.h"
#include "core/LevelHistoryData.h"
#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace pv;

constexpr int kLayerSizes[8] = {30, 26, 22, 20, 18, 14, 12, 8}; // 150 tiles

struct Play {
    GameLevel level;
    LevelHistoryData snapshot;
};

// Every place of the level holds a tile, on half-tile offsets from layer to layer.
Play Biggest() {
    Play play;
    play.level.id = 40;
    play.level.difficult = 9;
    play.level.starScore = {1000, 2000, 3000, 4000};
    play.snapshot.Level = 40;
    play.snapshot.Score = 48230;
    play.snapshot.MergeCardValueList = {9, 7, 5, 4, 2, 1};
    std::int32_t value = 1;
    for (int layer = 0; layer < 8; ++layer) {
        const float dx = static_cast<float>(layer % 2) * 0.5f;
        const float dy = static_cast<float>((layer / 2) % 2) * 0.5f;
        auto& places = play.level.layers.emplace_back();
        auto& tiles = play.snapshot.CardGroupList.emplace_back();
        for (int i = 0; i < kLayerSizes[layer]; ++i) {
            const float x = static_cast<float>(i % 7 - 3) + dx;
            const float y = static_cast<float>(i / 7 - 3) + dy;
            places.push_back({x, y});
            tiles.emplace_back(x, y, layer, layer < 7, value++ % 9 + 1);
        }
    }
    play.level.cardCount = 150;
    return play;
}

void BM_SnapshotToJson(benchmark::State& state) {
    const Play play = Biggest();
    for (auto _ : state) {
        std::string text = play.snapshot.ToJson();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SnapshotToJson);

void BM_SnapshotReadAndCheck(benchmark::State& state) {
    Log::SetSink([](LogLevel, std::string_view) {});
    const Play play = Biggest();
    const std::string text = play.snapshot.ToJson();
    for (auto _ : state) {
        LevelHistoryResult read = LevelHistoryData::FromJson(text);
        std::string problem = read ? read.Data->Validate(play.level) : read.Error;
        if (!problem.empty()) state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(problem);
    }
    Log::SetSink({});
}
BENCHMARK(BM_SnapshotReadAndCheck);

} // namespace
