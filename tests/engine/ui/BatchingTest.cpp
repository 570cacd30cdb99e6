/*
 * Checks how SceneRenderer turns UI graphics into draw calls by rendering small scenes and reading
 * back the draws recorded by the test renderer. Neighbouring graphics that share a texture should
 * merge into one call, and a different texture should split the run without changing the order.
 * Other tests follow the vertices through canvas mapping, clipping and group alpha, and check the
 * placeholder drawn for a missing picture. Each change to the scene needs another Render call
 * before LastFrame shows it.
 */
#include "UiTestKit.h"

#include "engine/base/Log.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace pv;
using namespace pv::test;

namespace {

class BatchingTest : public UiTest {
protected:
    BatchingTest() {
        // The tile is a uniform 200 in every channel, so a sample of 255 can later be told apart
        // from it. The other sprite gets a texture of its own, outside the atlas, to force a batch
        // break.
        std::vector<std::uint8_t> pixels(32 * 32 * 4, 200);
        tile = atlas.Add("tile", 32, 32, pixels.data());
        other = Sprite::Whole("other", renderer.CreateTexture(8, 8, nullptr), {8, 8});
    }
    Image* Tile(Vec2 at, std::shared_ptr<const Sprite> sprite, Node* parent = nullptr) {
        auto* image = Box("tile", at, {100, 100}, parent)->AddComponent<Image>();
        image->SetSprite(std::move(sprite));
        return image;
    }
    std::vector<TextureId> Textures() const {
        std::vector<TextureId> out;
        for (const auto& d : renderer.LastFrame())
            out.push_back(d.texture);
        return out;
    }
    std::shared_ptr<const Sprite> tile, other;
    SceneRenderer scene{renderer};
};

} // namespace

TEST_F(BatchingTest, ConsecutiveDrawsOfOneTextureMergeIntoOneCall) {
    for (int i = 0; i < 10; ++i)
        Tile({-400.0f + 90 * i, 0}, tile);
    // Labels whose glyphs live in the same atlas pages join the same call.
    auto* label = Box("label", {0, 300}, {600, 100})->AddComponent<Text>();
    label->SetFont(MakeFont());
    label->SetText("2048");
    scene.Render();
    ASSERT_EQ(renderer.LastFrame().size(), 1u);
    // Ten tiles and four digits make 14 quads, each with 4 vertices and 6 indices. The label
    // counts as one graphic however many glyphs it has, hence 11 graphics.
    EXPECT_EQ(renderer.LastFrame()[0].vertices.size(), (10u + 4u) * 4u);
    EXPECT_EQ(renderer.LastFrame()[0].indices.size(), (10u + 4u) * 6u);
    EXPECT_EQ(scene.LastFrame().graphics, 11);

    // Another texture in the middle splits the run; draw order is kept.
    Box("middle", {0, -300}, {10, 10})->SetSiblingIndex(5);
    canvasNode->Child(5)->AddComponent<Image>()->SetSprite(other);
    scene.Render();
    EXPECT_EQ(Textures(), (std::vector<TextureId>{tile->texture, other->texture, tile->texture}));
    EXPECT_EQ(renderer.RejectedDraws(), 0u);
}

TEST_F(BatchingTest, PlainColourImagesJoinTheAtlasThroughItsWhiteSprite) {
    Tile({-200, 0}, tile);
    Tile({0, 0}, nullptr)->SetColor({0, 0, 1, 1});
    Tile({200, 0}, tile);
    scene.Render();
    // Without a white sprite a plain image draws with texture 0 and breaks the run in two places.
    EXPECT_EQ(Textures(), (std::vector<TextureId>{tile->texture, 0, tile->texture}));
    scene.SetWhiteSprite(atlas.White());
    scene.Render();
    ASSERT_EQ(renderer.LastFrame().size(), 1u);
    // The tiles are drawn in sibling order with four vertices each, so vertex 4 is the first
    // corner of the blue image.
    const RenderVertex& blue = renderer.LastFrame()[0].vertices[4];
    EXPECT_EQ(blue.color, (Rgba8{0, 0, 255, 255}));
    const RgbaImage* page = renderer.TexturePixels(tile->texture);
    ASSERT_NE(page, nullptr);
    const int px = static_cast<int>(blue.u * static_cast<float>(page->width));
    const int py = static_cast<int>(blue.v * static_cast<float>(page->height));
    EXPECT_EQ(page->pixels[static_cast<std::size_t>((py * page->width + px) * 4)], 255); // samples white
}

TEST_F(BatchingTest, VerticesLandInWindowPixelsWithGroupAlphaApplied) {
    Screen::SetSize({540, 1170}, {1080, 2340}); // tall HiDPI phone: bars of 210 pixels
    renderer.SetOutputSize({1080, 2340});
    Node* window = Box("window", {0, 0}, {1080, 1920});
    auto* outer = window->AddComponent<CanvasGroup>();
    outer->SetAlpha(0.5f);
    Node* panel = Box("panel", {0, 0}, {800, 800}, window);
    auto* inner = panel->AddComponent<CanvasGroup>();
    inner->SetAlpha(0.5f);
    Image* image = Tile({100, 200}, tile, panel);
    scene.Render();
    ASSERT_EQ(renderer.LastFrame().size(), 1u);
    const RecordedDraw& d = renderer.LastFrame()[0];
    EXPECT_EQ(d.clip, (PixelRect{0, 210, 1080, 1920})); // the bars stay clear
    ASSERT_EQ(d.vertices.size(), 4u);
    // Top-left corner of a 100 x 100 tile centred at (100, 200): one pixel per unit here.
    EXPECT_NEAR(d.vertices[0].x, 540 + 50, 1e-3f);
    EXPECT_NEAR(d.vertices[0].y, 1170 - 250, 1e-3f);
    EXPECT_EQ(d.vertices[0].color.a, 64); // 0.5 x 0.5
    // The panel's group now drops the window's 0.5 and leaves only its own: 0.5 x 255 rounds to
    // 128. The image's own alpha then halves it again to 64.
    inner->SetIgnoreParentGroups(true);
    scene.Render();
    EXPECT_EQ(renderer.LastFrame()[0].vertices[0].color.a, 128);
    image->SetAlpha(0.5f);
    scene.Render();
    EXPECT_EQ(renderer.LastFrame()[0].vertices[0].color.a, 64);
    // A fully transparent graphic produces no draw at all, not a draw with zero alpha.
    inner->SetAlpha(0);
    scene.Render();
    EXPECT_TRUE(renderer.LastFrame().empty());
}

TEST_F(BatchingTest, MissingPictureDrawsAPlaceholderAndLogsOnce) {
    std::vector<std::string> lines;
    Log::SetSink([&](LogLevel, std::string_view line) {
        if (line.find("SceneRenderer") != std::string_view::npos) lines.emplace_back(line);
    });
    auto missing = Sprite::FromTexture(nullptr, "Textures/CardIcon/9/9"); // what a failed load gives
    Tile({-100, 0}, missing);
    Tile({100, 0}, missing);
    scene.Render();
    scene.Render();
    // The sink refers to a local vector, so it is removed before the assertions, which can leave
    // the test early.
    Log::SetSink({});
    ASSERT_EQ(renderer.LastFrame().size(), 1u);
    const TextureId checker = renderer.LastFrame()[0].texture;
    EXPECT_NE(checker, 0u);
    const RgbaImage* pixels = renderer.TexturePixels(checker);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ((Rgba8{pixels->pixels[0], pixels->pixels[1], pixels->pixels[2], pixels->pixels[3]}),
              (Rgba8{255, 0, 255, 255}));
    // Two images and two renders share the missing sprite, yet only one line is logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Textures/CardIcon/9/9"), std::string::npos);
}
