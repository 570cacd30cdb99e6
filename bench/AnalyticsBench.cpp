// One analytics event as the game sends it from a tap: through the manager to the four services,
// each writing its JSON line to its local sink (and to disk every two seconds). It runs on the main
// thread, so it must cost a small part of a frame: 2 µs at most.

#include "BenchTempDir.h"
#include "backends/headless/HeadlessHost.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "backends/offline/LocalAnalytics.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "services/AnalyticsManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace pv;

struct AnalyticsRun {
    BenchTempDir data{"pv-analytics-bench"};
    Engine engine;
    MemoryPreferenceStore prefs;
    HeadlessHost host;
    std::unique_ptr<LocalAnalytics> analytics;

    AnalyticsRun() {
        // The debug lines go nowhere: the figure is the services' cost, not the terminal's.
        Log::SetSink([](LogLevel, std::string_view) {});
        PlayerPrefsUtil::SetStore(&prefs);
        analytics = std::make_unique<LocalAnalytics>(data.Path() / "analytics", &engine.Queue());
        AnalyticsManager::SetServices({&analytics->Engine(), &analytics->Flurry(), &analytics->Facebook(),
                                       &analytics->Firebase(), &host});
        AnalyticsManager::Instance();
        engine.Tick(1.0f / 60); // Facebook and Firebase settle
    }
    ~AnalyticsRun() {
        AnalyticsManager::Instance().Destroy();
        engine.Tick(1.0f / 60);
        AnalyticsManager::SetServices({});
        analytics.reset();
        PlayerPrefsUtil::SetStore(nullptr);
        Log::SetSink({});
    }
};

void BM_SendEventWithParam(benchmark::State& state) {
    AnalyticsRun run;
    AnalyticsManager& manager = AnalyticsManager::Instance();
    int level = 0;
    for (auto _ : state)
        manager.SendEvent(AnalyticsEvents::LoadLevel, std::to_string(++level % 200));
    run.analytics->Flush();
}
BENCHMARK(BM_SendEventWithParam)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SendEventNoParams(benchmark::State& state) {
    AnalyticsRun run;
    AnalyticsManager& manager = AnalyticsManager::Instance();
    for (auto _ : state)
        manager.SendEvent(AnalyticsEvents::TipButtonClick);
}
BENCHMARK(BM_SendEventNoParams)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SendEventDictionary(benchmark::State& state) {
    AnalyticsRun run;
    AnalyticsManager& manager = AnalyticsManager::Instance();
    for (auto _ : state)
        manager.SendEvent(AnalyticsEvents::ShowSuccessPanel, AnalyticsParams{{"level", "12"}, {"star", "3"}});
}
BENCHMARK(BM_SendEventDictionary)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
