// One frame of the board screen as the interface toolkit sees it: 150 textured tiles (background,
// picture and a number label on a third of them), 30 other text labels and 60 tweens moving,
// scaling and fading them, and a score label rewritten every frame; update, tweens, text layout, mesh
// building, batching and the draw calls. The renderer only counts the calls, so the time is the
// toolkit's own.
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "platform/FontRasterizer.h"
#include "platform/Renderer.h"

#include "BenchDoubles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

using pv::bench::CountingRenderer;
using pv::bench::FixedRasterizer;

// The score bar counting up: a new text, so a new layout, every frame.
class ScoreCounter : public Component {
public:
    explicit ScoreCounter(Text* label) : m_label(label) {}
    void Update() override { m_label->SetText("Score " + std::to_string(m_score += 30)); }

private:
    Text* m_label;
    int m_score = 0;
};

void BM_UiFrame(benchmark::State& state) {
    Screen::SetSize({1080, 1920});
    Engine engine;
    CountingRenderer renderer;
    FixedRasterizer rasterizer;
    TextureAtlas atlas(&renderer);
    GlyphAtlas glyphs(rasterizer, atlas);
    auto font = Font::Create(glyphs, "Main", {"main.ttf"});
    std::vector<std::uint8_t> pixels(120 * 120 * 4, 180);
    std::vector<std::shared_ptr<const Sprite>> faces;
    for (int v = 0; v < 12; ++v)
        faces.push_back(atlas.Add("tile" + std::to_string(v), 120, 120, pixels.data()));
    auto back = atlas.Add("back", 120, 120, pixels.data());

    Node* root = Node::Create("Canvas");
    root->AddComponent<Canvas>();
    Node* board = Node::Create("Board", root);
    board->sizeDelta = {1080, 1400};
    std::vector<Node*> tiles;
    for (int i = 0; i < 150; ++i) {
        Node* tile = Node::Create("Card", board);
        tile->sizeDelta = {120, 120};
        tile->anchoredPosition = {static_cast<float>((i % 10) * 100 - 450),
                                  static_cast<float>((i / 10) * 85 - 600)};
        tile->AddComponent<Image>()->SetSprite(back);
        Node* icon = Node::Create("Icon", tile);
        icon->sizeDelta = {100, 100};
        icon->AddComponent<Image>()->SetSprite(faces[static_cast<std::size_t>(i % 12)]);
        tiles.push_back(tile);
    }
    std::vector<Text*> labels;
    for (int i = 0; i < 30; ++i) {
        Node* parent = i < 20 ? tiles[static_cast<std::size_t>(i * 7)] : root;
        Node* n = Node::Create("Label", parent);
        n->sizeDelta = {i < 20 ? 110.0f : 500.0f, 60};
        n->anchoredPosition = i < 20 ? Vec2{} : Vec2{0, 700.0f + 40 * static_cast<float>(i - 20)};
        auto* text = n->AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(i < 20 ? 40 : 32);
        text->SetAlignment(TextAnchor::MiddleCenter);
        text->SetText(i < 20 ? std::to_string(2 << (i % 11))
                             : "Level <color=#FEC536>" + std::to_string(i) + "</color>");
        labels.push_back(text);
    }
    root->AddComponent<ScoreCounter>(labels.back());
    for (int t = 0; t < 60; ++t) {
        Node* n = tiles[static_cast<std::size_t>(t * 2 + 1)];
        if (t < 25)
            Tweens::LocalMoveY(n, n->LocalPosition().y + 40, 0.7f)->SetLoops(-1, LoopType::Yoyo);
        else if (t < 50)
            Tweens::Scale(n, 1.1f, 0.4f)->SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
        else
            Tweens::Fade(labels[static_cast<std::size_t>(t - 50)], 0.2f, 0.5f)->SetLoops(-1, LoopType::Yoyo);
    }
    SceneRenderer scene(renderer);
    scene.SetWhiteSprite(atlas.White());
    engine.SetRenderer([&] { scene.Render(); });
    engine.Tick(1.0f / 60);
    for (auto _ : state)
        engine.Tick(1.0f / 60);
    state.counters["drawCalls"] = renderer.calls;
    state.counters["graphics"] = scene.LastFrame().graphics;
    state.counters["tweens"] = static_cast<double>(engine.Tweens().ActiveCount());
}

} // namespace

BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
