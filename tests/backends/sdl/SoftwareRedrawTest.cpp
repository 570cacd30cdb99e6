// SDL's own rasteriser (what headless runs and desktops without a graphics device draw with) keeps
// the last frame's pixels, so a frame that differs in a few graphics redraws only the areas they
// cover, and opaque pictures drawn at full alpha are copied instead of blended (scaled ones from a
// copy scaled once). Both must give the very pixels a whole frame drawn by blending gives.

#include "../../engine/ui/UiTestKit.h"

#include "PixelFill.h"
#include "backends/sdl/SdlRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::FakeFontRasterizer;

constexpr int kWidth = 1080, kHeight = 1920;

using test::Fill;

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
    // The pixels of the frame on the screen that differ from the same scene drawn whole from nothing
    // (which it then draws); every pixel when either cannot be read.
    std::size_t PixelsDifferingFromAWholeFrame() {
        const auto shown = Pixels();
        scene.Invalidate();
        const auto whole = scene.Render() ? Pixels() : std::vector<std::uint8_t>{};
        if (whole.empty() || whole.size() != shown.size()) return SIZE_MAX;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.size(); i += 4)
            differing += std::memcmp(&whole[i], &shown[i], 4) != 0;
        return differing;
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

TEST_F(SoftwareRedrawTest, FramesRedrawnInAreasShowWhatWholeFramesShow) {
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(scene.Render());
    EXPECT_EQ(scene.LastFrame().areas, 0); // the first frame is drawn whole

    struct Step {
        const char* what;
        std::function<void()> change;
        bool inAreas; // false: the change is one the whole frame is drawn for
    };
    const std::vector<Step> steps = {
        {"a tile moves by a fraction of a pixel", [&] { a->anchoredPosition.x += 10.37f; }, true},
        {"the see-through tile moves over the other",
         [&] {
             b->anchoredPosition = {-190.5f, 290.25f};
         },
         true},
        {"the tile below it moves out from under it",
         [&] {
             a->anchoredPosition = {-420, 80};
         },
         true},
        {"tiles far apart move at once",
         [&] {
             a->anchoredPosition.y -= 3;
             c->anchoredPosition.x += 7.5f;
         },
         true},
        {"the other one is drawn first now", [&] { b->SetSiblingIndex(1); }, true},
        {"a tile is taken away", [&] { c->SetActive(false); }, true},
        {"and comes back, turned",
         [&] {
             c->SetActive(true);
             c->localRotationZ = 17;
         },
         true},
        {"the mask narrows",
         [&] {
             strip->sizeDelta = {310, 90};
         },
         true},
        {"the masked picture slides", [&] { inStrip->anchoredPosition.x -= 55; }, true},
        {"the label says another number", [&] { label->SetText("Level 21"); }, true},
        {"the label is shorter", [&] { label->SetText("Level 2"); }, true},
        {"the label needs new glyphs", [&] { label->SetText("第 2 关"); }, false},
        {"the backdrop fades", [&] { backdropNode->GetComponent<Image>()->SetAlpha(0.5f); }, false},
        {"the backdrop is opaque again and tinted",
         [&] {
             backdropNode->GetComponent<Image>()->SetColor({0.8f, 0.9f, 1.0f, 1.0f});
         },
         false},
        {"a tile fades", [&] { a->GetComponent<Image>()->SetAlpha(0.4f); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(scene.Render());
        if (step.inAreas) {
            EXPECT_GT(scene.LastFrame().areas, 0);
            EXPECT_LT(scene.LastFrame().areaPixels, static_cast<long long>(kWidth) * kHeight / 2);
        }
        EXPECT_EQ(PixelsDifferingFromAWholeFrame(), 0u);
        EXPECT_EQ(scene.LastFrame().areas, 0);
    }
}

// A window over the board: the board is drawn once into the base, and frames drawn from it (whole,
// or in areas that the base lets stay small) show what frames drawn from nothing show.
TEST_F(SoftwareRedrawTest, FramesFromTheBaseShowWhatWholeFramesShow) {
    ASSERT_NE(out, nullptr);
    c->localRotationZ = 17; // a turned picture, blended into the base through a copy of its pixels
    ASSERT_TRUE(scene.Render());
    const int board = scene.LastFrame().graphics; // the backdrop, three tiles, the masked picture, the label
    Node* dimmer = Node::Create("dimmer", canvasNode);
    dimmer->sizeDelta = {1080, 1920};
    Image* shade = dimmer->AddComponent<Image>();
    shade->SetColor({0.05f, 0.02f, 0.1f, 0.3f});
    Node* panel = Picture("panel", {0, 100}, {700, 900}, glassSprite);
    Node* titleNode = Node::Create("title", panel);
    titleNode->sizeDelta = {600, 100};
    Text* title = titleNode->AddComponent<Text>();
    title->SetFont(label->GetFont());
    title->SetFontSize(50);
    title->SetText("Level 12");
    ASSERT_TRUE(scene.Render()); // the title's glyphs join the page: a frame drawn from nothing
    ASSERT_EQ(scene.LastFrame().baseItems, 0);

    // Frames in turn, each after the last. Holding one against a frame drawn from nothing empties
    // the base, so the next frame builds it again.
    struct Frame {
        const char* what;
        std::function<void()> change;
        int baseItems; // graphics drawn from the base
        bool inAreas;
        bool check;
    };
    const std::vector<Frame> frames = {
        {"the window fades: the board goes into the base", [&] { shade->SetAlpha(0.4f); }, board, false,
         false},
        {"and fades on, over the board from the base", [&] { shade->SetAlpha(0.5f); }, board, false, true},
        {"again, building the base once more", [&] { shade->SetAlpha(0.55f); }, board, false, false},
        {"the window grows: the dimmer stays, so it joins the base",
         [&] {
             panel->localScale = {1.03f, 1.03f, 1};
         },
         board + 1, false, true},
        {"its title changes", [&] { title->SetText("Level 21"); }, board + 2, false, false},
        {"and back: the base holds the window, so only the title is redrawn",
         [&] { title->SetText("Level 12"); }, board + 2, true, true},
        {"a tile moves under the window: the base now ends before it",
         [&] { a->anchoredPosition.x += 31.5f; }, 1, false, true},
        {"the window goes",
         [&] {
             dimmer->SetActive(false);
             panel->SetActive(false);
         },
         board, false, true},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        frame.change();
        ASSERT_TRUE(scene.Render());
        EXPECT_EQ(scene.LastFrame().baseItems, frame.baseItems);
        EXPECT_EQ(scene.LastFrame().areas > 0, frame.inAreas);
        if (!frame.check) continue;
        EXPECT_EQ(PixelsDifferingFromAWholeFrame(), 0u);
        EXPECT_EQ(scene.LastFrame().baseItems, 0);
    }
}

TEST_F(SoftwareRedrawTest, OpaquePicturesCopiedShowWhatBlendingShows) {
    ASSERT_NE(out, nullptr);
    scene.SetPartialRedraw(false);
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
        // Drawn again in the same place, a scaled picture comes from the copy kept of it.
        const std::size_t keptBefore = out->ScaledCopiesDrawn();
        scene.Invalidate();
        ASSERT_TRUE(scene.Render());
        EXPECT_EQ(out->ScaledCopiesDrawn() > keptBefore, k.color.a == 1 && k.turn == 0);
        EXPECT_TRUE(Pixels() == copied);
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
