// One frame of scrolling the level browser's list: 1000 items in four columns of 200-unit cells
// (a picture and a number label each) in a 1200-unit plane, the content moving a fixed distance
// every frame as a steady drag would move it. The frame is the engine's whole tick: the scroll
// view noticing the move, the list's visibility pass over all 1000 entries, cells going back to the
// pool and out again with their labels refilled. The argument is the distance per frame: 37 units
// (a new line every six frames) and 220 (a new line every frame, a fling). The "Drawn" variant
// adds mesh building, batching and the draw calls, with a renderer that only counts them.
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "platform/FontRasterizer.h"
#include "platform/Renderer.h"
#include "ui/CircularScrollRect.h"

#include "BenchDoubles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

using pv::bench::CountingRenderer;
using pv::bench::FixedRasterizer;

void ScrollFrames(benchmark::State& state, bool drawn) {
    Screen::SetSize({1080, 1920});
    Engine engine;
    CountingRenderer renderer;
    FixedRasterizer rasterizer;
    TextureAtlas atlas(&renderer);
    GlyphAtlas glyphs(rasterizer, atlas);
    auto font = Font::Create(glyphs, "Main", {"main.ttf"});
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 200);
    auto back = atlas.Add("cell", 64, 64, pixels.data());

    Node* root = Node::Create("Canvas");
    root->AddComponent<Canvas>();
    Node* view = Node::Create("List", root);
    view->sizeDelta = {880, 1200};
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    Node* content = Node::Create("Content", view);
    content->anchorMin = content->anchorMax = content->pivot = {0, 1};
    content->sizeDelta = {880, 1200};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    auto* list = view->AddComponent<CircularScrollRect>();
    list->m_Row = 4;
    list->m_Spacing = 20;
    list->SetCellTemplate([&](Node* parent) {
        Node* cell = Node::Create("Cell", parent);
        cell->sizeDelta = {200, 200};
        cell->AddComponent<Image>()->SetSprite(back);
        Node* label = Node::Create("Number", cell);
        label->StretchToParent();
        auto* text = label->AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(56);
        text->SetAlignment(TextAnchor::MiddleCenter);
        return cell;
    });
    long fills = 0;
    list->Init([&fills](Node* cell, int index) {
        ++fills;
        cell->Child(0)->GetComponent<Text>()->SetText(std::to_string(index + 1));
    });
    list->ShowList(1000, 0);
    SceneRenderer scene(renderer);
    scene.SetWhiteSprite(atlas.White());
    if (drawn) engine.SetRenderer([&] { scene.Render(); });
    engine.Tick(1.0f / 60);

    const auto step = static_cast<float>(state.range(0));
    const float end = content->Size().y - view->Size().y;
    fills = 0;
    for (auto _ : state) {
        Vec2 at = content->anchoredPosition;
        at.y += step;
        if (at.y > end) at.y = 0;
        content->anchoredPosition = at;
        engine.Tick(1.0f / 60);
    }
    state.counters["cells"] = static_cast<double>(content->ChildCount() - 1);
    state.counters["fillsPerFrame"] =
        benchmark::Counter(static_cast<double>(fills) / static_cast<double>(state.iterations()));
}

void BM_ScrollListFrame(benchmark::State& state) {
    ScrollFrames(state, false);
}
void BM_ScrollListFrameDrawn(benchmark::State& state) {
    ScrollFrames(state, true);
}

} // namespace

BENCHMARK(BM_ScrollListFrame)
    ->Arg(37)
    ->Arg(220)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScrollListFrameDrawn)
    ->Arg(37)
    ->Arg(220)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
