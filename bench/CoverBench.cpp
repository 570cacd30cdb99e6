// Re-testing the covers of a whole board happens every time a level settles and must stay far
// below a frame: a 150-tile board in 8 layers, the biggest the game shows.

#include "backends/headless/ScriptedPointer.h"
#include "core/Card.h"
#include "core/CardController.h"
#include "core/CardGroup.h"
#include "core/CardTemplates.h"
#include "core/CoverMap.h"
#include "core/GameController.h"
#include "core/LevelHistoryData.h"
#include "core/MergeController.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace pv;

constexpr int kLayerSizes[8] = {30, 26, 22, 20, 18, 14, 12, 8}; // 150 tiles

// Layer L on a whole-tile grid shifted by half a tile in x on odd layers and in y on every
// other pair, so each tile lies under up to four tiles of the next layer, as real levels stack.
LevelHistoryData Board() {
    LevelHistoryData data;
    std::int32_t value = 1;
    for (int layer = 0; layer < 8; ++layer) {
        const float dx = (layer % 2) * 0.5f;
        const float dy = ((layer / 2) % 2) * 0.5f;
        std::vector<CardData> tiles;
        for (int row = 0; row < 6 && static_cast<int>(tiles.size()) < kLayerSizes[layer]; ++row)
            for (int col = 0; col < 7 && static_cast<int>(tiles.size()) < kLayerSizes[layer]; ++col)
                tiles.emplace_back(static_cast<float>(col - 3) + dx, static_cast<float>(row - 3) + dy, layer,
                                   false, value++ % 9 + 1);
        data.CardGroupList.push_back(std::move(tiles));
    }
    return data;
}

GameLevel LevelOf(const LevelHistoryData& data) {
    GameLevel level;
    level.difficult = 9;
    for (const auto& group : data.CardGroupList) {
        level.layers.emplace_back();
        for (const auto& t : group)
            level.layers.back().push_back({t.X, t.Y});
    }
    level.cardCount = static_cast<std::int32_t>(level.PositionCount());
    return level;
}

// A settled game scene holding the board.
struct Scene {
    Scene() {
        Log::SetSink([](LogLevel, std::string_view) {});
        Templates::SetCurrent(&templates);
        CardTemplates::Register(templates);
        Node* root = Node::Create("Game");
        root->AddComponent<GameController>();
        board = Node::Create("Board", root)->AddComponent<CardController>();
        Node::Create("Tray", root)->AddComponent<MergeController>();
        const LevelHistoryData data = Board();
        board->OnRecover(data, LevelOf(data));
        engine.RunFor(2.0);
        for (const auto& ref : board->CardGroupList)
            for (const auto& card : ref.Get()->GetCardList())
                tiles.push_back(card.Get());
    }
    ~Scene() {
        Templates::SetCurrent(nullptr);
        Log::SetSink({});
    }
    Templates templates;
    Engine engine;
    CardController* board = nullptr;
    std::vector<Card*> tiles;
};

// What the board does when a level has landed: every layer activates its tiles and each tile
// tests what lies over it.
void BM_FullCoverRefresh(benchmark::State& state) {
    Scene scene;
    if (scene.tiles.size() != 150) state.SkipWithError("the board was not built");
    const EventInfo info;
    for (auto _ : state) {
        for (const auto& ref : scene.board->CardGroupList)
            ref.Get()->ShowCardSuccess(info);
        benchmark::ClobberMemory();
    }
    int covered = 0;
    for (const Card* card : scene.tiles)
        covered += card->IsCover;
    state.counters["covered"] = covered;
}
BENCHMARK(BM_FullCoverRefresh);

// The cover test alone, tile by tile.
void BM_CheckCoveredEveryTile(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        int covered = 0;
        for (Card* card : scene.tiles)
            covered += scene.board->CheckCovered(card);
        benchmark::DoNotOptimize(covered);
    }
}
BENCHMARK(BM_CheckCoveredEveryTile);

// Building the neighbour lists of the whole board from its positions, once per level.
void BM_BuildCoverMap(benchmark::State& state) {
    const LevelHistoryData data = Board();
    for (auto _ : state) {
        CoverMap map;
        for (const auto& group : data.CardGroupList)
            for (const auto& t : group)
                map.Slot(t.GroupIndex, {t.X, t.Y});
        benchmark::DoNotOptimize(map.Size());
    }
}
BENCHMARK(BM_BuildCoverMap);

} // namespace
