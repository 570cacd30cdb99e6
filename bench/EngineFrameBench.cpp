// One frame of a busy scene: 200 nodes with a per-frame component, 60 looping tweens and 10 routines.
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

using namespace pv;

namespace {

class Spinner : public Component {
public:
    void Update() override { GetNode()->localRotationZ += 0.5f; }
};

// Keeps ten endless routines alive, so a frame's cost includes resuming them; the loops have no
// exit of their own.
class Ticker : public Component {
public:
    int ticks = 0;
    void Start() override {
        for (int i = 0; i < 10; ++i)
            StartCoroutine(Loop(i));
    }
    Routine Loop(int i) {
        for (;;) {
            // Even i resumes every frame, odd i after 0.05 s, about three frames at the 1/60 step,
            // so both kinds of wait are exercised, five routines each.
            if (i % 2 == 0)
                co_await NextFrame();
            else
                co_await WaitForSeconds(0.05f);
            ++ticks;
        }
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    Node* root = Node::Create("canvas");
    root->sizeDelta = {1080, 1920};
    std::vector<Node*> nodes;
    // Each pass adds one group and its nine tiles, so nodes ends at 200 entries with a group at
    // every index divisible by 10; only the 180 tiles get a Spinner.
    for (int g = 0; g < 20; ++g) {
        Node* group = Node::Create("group", root);
        nodes.push_back(group);
        for (int i = 0; i < 9; ++i) {
            Node* n = Node::Create("tile", group);
            n->anchoredPosition = {static_cast<float>(i * 120 - 480), static_cast<float>(g * 90 - 900)};
            n->AddComponent<Spinner>();
            nodes.push_back(n);
        }
    }
    root->AddComponent<Ticker>();
    for (int t = 0; t < 60; ++t) {
        // Indices run 1, 4, 7 up to 178, so no node gets two tweens. Six land on groups, such as t
        // = 3 at index 10, and scale those.
        Node* n = nodes[static_cast<std::size_t>(t * 3 + 1)];
        if (t % 2 == 0)
            Tweens::LocalMoveY(n, n->LocalPosition().y + 60, 0.7f)->SetLoops(-1, LoopType::Yoyo);
        else
            Tweens::Scale(n, 1.2f, 0.4f)->SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
    }
    // One tick outside the timed loop keeps first-frame work out of the figure.
    engine.Tick(1.0f / 60);
    for (auto _ : state)
        engine.Tick(1.0f / 60);
    state.counters["tweens"] = static_cast<double>(engine.Tweens().ActiveCount());
    state.counters["routines"] = static_cast<double>(engine.Coroutines().RunningCount());
    // The extra one is root, which is not in the vector: 201.
    state.counters["nodes"] = static_cast<double>(nodes.size() + 1);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
