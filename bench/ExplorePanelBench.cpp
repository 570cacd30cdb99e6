// The level browser in the shipped game (headless, drawn on demand, so each frame lays out and
// builds meshes but rasterises nothing): opening it (the template, the first frame that fills the
// visible cells of the 1000-level grid) and one frame while it is flung, the content thrown at
// 12000 units a second so new lines of cells come in every frame, back and forth along the list.
#include "BenchTempDir.h"
#include "app/GameHost.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollRect.h"
#include "shell/GameSceneManager.h"
#include "shell/LoadPanel.h"
#include "ui/CircularScrollRect.h"
#include "ui/ExplorePanel.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kThrow = 12000.0f; // units a second

struct Game {
    BenchTempDir data{"pv-bench-explore"};
    std::unique_ptr<GameHost> host;

    Game() {
        Log::SetMinLevel(LogLevel::Error);
        GameHostOptions options;
        options.headless = true;
        options.drawOnDemand = true;
        options.dataFolder = data.Path();
        options.resourceRoots = {std::filesystem::path(PV_BINARY_DIR) / "resources",
                                 std::filesystem::path(PV_SOURCE_DIR) / "assets"};
        Random::Shared().Seed(7);
        host = GameHost::Create(options);
        if (!host) return;
        Engine& engine = host->GetEngine();
        engine.Tick(kFrame);
        engine.Tick(LoadPanel::kFillSeconds);
        for (int i = 0; i < 120 && engine.Scenes().ActiveScene().Name() != GameSceneManager::GameScene; ++i)
            engine.Tick(kFrame);
        engine.RunFor(3.0, kFrame);
    }
    ExplorePanel* Open() {
        UIManager::Instance().ShowUI(UIPath::ExplorePanel);
        host->GetEngine().Tick(kFrame);
        UIBase* window = UIManager::Instance().GetUI(UIPath::ExplorePanel);
        return window ? window->GetNode()->GetComponent<ExplorePanel>() : nullptr;
    }
};

using Clock = std::chrono::steady_clock;

void BM_ExplorePanelOpen(benchmark::State& state) {
    Game game;
    if (!game.host) return state.SkipWithError("the headless game could not start");
    Engine& engine = game.host->GetEngine();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ExplorePanel* panel = game.Open();
        const auto t1 = Clock::now();
        if (!panel) return state.SkipWithError("no level browser opened");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        UIManager::Instance().CloseAllUI();
        engine.Tick(kFrame);
    }
}
BENCHMARK(BM_ExplorePanelOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ExplorePanelFlingFrame(benchmark::State& state) {
    Game game;
    if (!game.host) return state.SkipWithError("the headless game could not start");
    Engine& engine = game.host->GetEngine();
    ExplorePanel* panel = game.Open();
    if (!panel) return state.SkipWithError("no level browser opened");
    engine.RunFor(0.6, kFrame);
    CircularScrollRect* list = panel->LoopScrollRect.Get();
    ScrollRect* scroll = list->GetScrollRect();
    float direction = 1; // towards the end of the list
    int filled = 0;
    for (auto _ : state) {
        const float y = list->Content()->anchoredPosition.y;
        if (y > list->Content()->sizeDelta.y - 3000) direction = -1;
        if (y < 1000) direction = 1;
        scroll->SetVelocity({0, direction * kThrow});
        const auto t0 = Clock::now();
        engine.Tick(kFrame);
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        filled += list->MaxIndex() - list->MinIndex();
    }
    benchmark::DoNotOptimize(filled);
}
BENCHMARK(BM_ExplorePanelFlingFrame)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
