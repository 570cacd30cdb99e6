// What the player data costs the game: every preference set is its own commit (the game writes
// through on taps and merges), and the level results are loaded once at start-up.
//
// Each benchmark also reports the median and 99th percentile of single calls, timed one by one,
// since a set that is slow now and then shows up as a hitch, not in the mean.

#include "BenchTempDir.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "economy/DBManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times each call of `body` and reports the median and 99th percentile in microseconds.
template <class Body> void TimeEach(benchmark::State& state, Body body) {
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_PreferenceSet(benchmark::State& state) {
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
    pv::BenchTempDir folder{"pv-bench"};
    auto store = pv::SqlitePreferenceStore::Open(folder.Path());
    if (!store) {
        state.SkipWithError("cannot open the preference store");
        return;
    }
    pv::PlayerPrefsUtil::SetStore(store.get());
    int value = 0;
    TimeEach(state, [&] {
        if (!pv::PlayerPrefsUtil::SetInt(pv::GameDefine::PlayerMoney, ++value))
            state.SkipWithError("a set failed");
    });
    pv::PlayerPrefsUtil::SetStore(nullptr);
    pv::Log::SetSink({});
}
BENCHMARK(BM_PreferenceSet);

// A launch: the database opens and answers every record.
void BM_LoadLevelRecords(benchmark::State& state) {
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
    pv::BenchTempDir folder{"pv-bench"};
    pv::SqliteObjectDatabase database;
    pv::GameDefine::SetPersistentDataPath(folder.Path());
    pv::DBManager& manager = pv::DBManager::Instance();
    manager.SetDatabase(&database);
    const int records = static_cast<int>(state.range(0));
    for (int key = -1; key < records - 1; ++key)
        manager.SaveLevelData({key, key % 4, key * 37, key % 3, key % 5});
    TimeEach(state, [&] {
        manager.CloseDB();
        const auto loaded = manager.GetLevelData();
        if (static_cast<int>(loaded.size()) != records) state.SkipWithError("records missing");
        benchmark::DoNotOptimize(loaded.data());
    });
    state.SetItemsProcessed(state.iterations() * records);
    manager.SetDatabase(nullptr);
    pv::GameDefine::SetPersistentDataPath({});
    pv::Log::SetSink({});
}
BENCHMARK(BM_LoadLevelRecords)->Arg(1000);

} // namespace
