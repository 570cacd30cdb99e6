// From the start of the headless program to the first drawn frame of the game scene, on a fresh
// data folder (a first launch): the composition root with its backends, the loading scene's first
// frame (player data, language, cash table, the catalogue decoding and packing the tile pictures),
// the frame on which the loading bar is full, and the switch to the game scene with its first frame.
//
// The loading bar fills over 2 s of game time by design. Those seconds are not start-up work, so
// the clock is stepped over them in one frame instead of sixty-odd frames that only wait; the work
// that frame does (the bar's tween ending, the switch being asked for) is counted.

#include "BenchTempDir.h"
#include "app/GameHost.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "shell/GameSceneManager.h"
#include "shell/LoadPanel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Frames after the full bar within which the game scene must be on screen.
constexpr int kSwitchFrameLimit = 60;

bool InGame(Engine& engine) {
    return engine.Scenes().ActiveScene().Name() == GameSceneManager::GameScene;
}

void BM_StartupToFirstGameFrame(benchmark::State& state) {
    // Start-up notes (fonts found or missing, music loading) would be written on every round.
    // The distinct error lines are shown once at the end.
    int errorLines = 0;
    std::set<std::string> distinct;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level != LogLevel::Error) return;
        ++errorLines;
        distinct.emplace(line);
    });

    GameHostOptions options;
    options.headless = true;
    options.resourceRoots = {std::filesystem::path(PV_BINARY_DIR) / "resources",
                             std::filesystem::path(PV_SOURCE_DIR) / "assets"};

    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double host = 0, loadingFrame = 0, barFrame = 0, gameFrames = 0;
    int switchFrames = 0;
    std::string problem;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<BenchTempDir>("pv-bench-start");
        options.dataFolder = data->Path();
        Random::Shared().Seed(7);
        state.ResumeTiming();

        const auto t0 = Clock::now();
        std::unique_ptr<GameHost> game = GameHost::Create(options);
        if (!game) {
            problem = "the headless host could not be made";
            break;
        }
        Engine& engine = game->GetEngine();
        const auto t1 = Clock::now();
        engine.Tick(kFrame);
        const auto t2 = Clock::now();
        engine.Tick(LoadPanel::kFillSeconds);
        const auto t3 = Clock::now();
        int frames = 0;
        while (!InGame(engine) && frames < kSwitchFrameLimit) {
            engine.Tick(kFrame);
            ++frames;
        }
        const auto t4 = Clock::now();

        state.PauseTiming();
        if (!InGame(engine)) problem = "the game scene did not come after the loading bar";
        host += ms(t0, t1);
        loadingFrame += ms(t1, t2);
        barFrame += ms(t2, t3);
        gameFrames += ms(t3, t4);
        switchFrames = frames;
        game.reset();
        data.reset();
        state.ResumeTiming();
        if (!problem.empty()) break;
    }
    Log::SetSink({});
    for (const std::string& line : distinct)
        std::fprintf(stderr, "start-up said: %s\n", line.c_str());
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    // Per round, in milliseconds.
    const auto perRound = benchmark::Counter::kAvgIterations;
    state.counters["host_ms"] = benchmark::Counter(host, perRound);
    state.counters["loadingFrame_ms"] = benchmark::Counter(loadingFrame, perRound);
    state.counters["barFullFrame_ms"] = benchmark::Counter(barFrame, perRound);
    state.counters["toFirstGameFrame_ms"] = benchmark::Counter(gameFrames, perRound);
    state.counters["switchFrames"] = switchFrames;
    state.counters["errorLines"] = benchmark::Counter(errorLines, perRound);
}

} // namespace

BENCHMARK(BM_StartupToFirstGameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
