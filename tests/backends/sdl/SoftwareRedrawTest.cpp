// SDL's own rasteriser (what headless runs and desktops without a graphics device draw with) copies
// opaque pictures drawn at full alpha instead of blending them: the pixels must be those blending
// gives.

#include "../../engine/ui/UiTestKit.h"

#include "backends/sdl/SdlRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::FakeFontRasterizer;

constexpr int kWidth = 1080, kHeight = 1920;

// w x h pixels from `at(x, y)`.
std::vector<std::uint8_t> Fill(int w, int h, const std::function<Rgba8(int, int)>& at) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = at(x, y);
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return px;
}

// A screen like the game's: an opaque backdrop picture of its own, tiles from an atlas (one half
// see-through), a masked strip with a picture inside and a label.
class SoftwareRedrawTest : public ::testing::Test {
protected:
    SoftwareRedrawTest() {
        Screen::SetSize({kWidth, kHeight}, {kWidth, kHeight});
        const auto backdrop = Fill(64, 96, [](int x, int y) {
            return Rgba8{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 2),
                         static_cast<std::uint8_t>((x ^ y) * 3), 255};
        });
        backdropTexture = out->CreateTexture(64, 96, backdrop.data());
        const auto tile = Fill(40, 40, [](int x, int y) {
            return Rgba8{static_cast<std::uint8_t>(200 - x), 90, static_cast<std::uint8_t>(60 + y * 4), 255};
        });
        const auto glass = Fill(40, 40, [](int x, int y) {
            return Rgba8{30, static_cast<std::uint8_t>(250 - y * 3), 220,
                         static_cast<std::uint8_t>(60 + x * 4)};
        });
        tileSprite = atlas.Add("tile", 40, 40, tile.data());
        glassSprite = atlas.Add("glass", 40, 40, glass.data());
        scene.SetWhiteSprite(atlas.White());
        scene.SetClearColor({10, 20, 30, 255});

        canvasNode = Node::Create("Canvas");
        canvasNode->AddComponent<Canvas>();
        backdropNode =
            Picture("backdrop", {0, 0}, {1000, 1800}, Sprite::Whole("backdrop", backdropTexture, {64, 96}));
        a = Picture("a", {-200, 300}, {220, 220}, tileSprite);
        b = Picture("b", {-100, 250}, {220, 220}, glassSprite);
        c = Picture("c", {300, -300}, {160, 160}, tileSprite);
        strip = Node::Create("strip", canvasNode);
        strip->anchoredPosition = {0, -700};
        strip->sizeDelta = {500, 120};
        strip->AddComponent<RectMask2D>();
        inStrip = Picture("inStrip", {40, 0}, {300, 300}, glassSprite, strip);
        Node* labelNode = Node::Create("label", canvasNode);
        labelNode->anchoredPosition = {0, 700};
        labelNode->sizeDelta = {800, 120};
        label = labelNode->AddComponent<Text>();
        label->SetFont(Font::Create(glyphs, "Test", {"latin.ttf", "cjk.ttf"}));
        label->SetFontSize(60);
        label->SetText("Level 12");
    }
    ~SoftwareRedrawTest() override {
        Node::Destroy(canvasNode);
        engine.Tick(1.0f / 60);
    }
    Node* Picture(const char* name, Vec2 at, Vec2 size, std::shared_ptr<const Sprite> sprite,
                  Node* parent = nullptr) {
        Node* n = Node::Create(name, parent ? parent : canvasNode);
        n->anchoredPosition = at;
        n->sizeDelta = size;
        n->AddComponent<Image>()->SetSprite(std::move(sprite));
        return n;
    }
    std::vector<std::uint8_t> Pixels() {
        auto frame = out->ReadPixels();
        return frame ? frame->pixels : std::vector<std::uint8_t>{};
    }

    Engine engine;
    std::unique_ptr<SdlRenderer> out = SdlRenderer::Offscreen(kWidth, kHeight);
    FakeFontRasterizer rasterizer;
    TextureAtlas atlas{out.get(), 512};
    GlyphAtlas glyphs{rasterizer, atlas};
    SceneRenderer scene{*out};
    TextureId backdropTexture = 0;
    std::shared_ptr<const Sprite> tileSprite, glassSprite;
    Node* canvasNode = nullptr;
    Node *backdropNode = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *strip = nullptr,
         *inStrip = nullptr;
    Text* label = nullptr;
};

TEST_F(SoftwareRedrawTest, OpaquePicturesCopiedShowWhatBlendingShows) {
    ASSERT_NE(out, nullptr);
    Image* backdrop = backdropNode->GetComponent<Image>();
    struct Case {
        const char* what;
        Vec2 at;
        Vec2 size;
        float turn;
        Color color;
    };
    for (const Case& k : {Case{"upright, whole pixels", {0, 0}, {1000, 1800}, 0, {1, 1, 1, 1}},
                          Case{"scaled to fractions", {13.4f, -7.7f}, {777.3f, 1234.9f}, 0, {1, 1, 1, 1}},
                          Case{"turned", {-20, 40}, {600, 900}, 12.5f, {1, 1, 1, 1}},
                          Case{"tinted", {0, 0}, {1000, 1800}, 0, {0.5f, 0.8f, 0.3f, 1}},
                          Case{"faded", {5.5f, 0}, {900, 1700}, 0, {1, 1, 1, 0.6f}}}) {
        SCOPED_TRACE(k.what);
        backdropNode->anchoredPosition = k.at;
        backdropNode->sizeDelta = k.size;
        backdropNode->localRotationZ = k.turn;
        backdrop->SetColor(k.color);
        out->SetOpaqueCopies(true);
        const std::size_t copiesBefore = out->OpaqueCopies();
        scene.Invalidate();
        ASSERT_TRUE(scene.Render());
        EXPECT_EQ(out->OpaqueCopies() > copiesBefore, k.color.a == 1) << "copied only at full alpha";
        const auto copied = Pixels();
        out->SetOpaqueCopies(false);
        scene.Invalidate();
        ASSERT_TRUE(scene.Render());
        const auto blended = Pixels();
        ASSERT_FALSE(blended.empty());
        EXPECT_TRUE(copied == blended);
    }
}

} // namespace
} // namespace pv
