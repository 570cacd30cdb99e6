// A framed (nine-slice) picture drawn at a fractional scale, the way a wobbling button draws it,
// through the atlas, the scene renderer and SDL's own rasteriser (what headless runs and desktops
// without a graphics device draw with): its slices must meet without a gap and without a column of
// a neighbour's texels.

#include "PixelFill.h"
#include "backends/sdl/SdlRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace pv {
namespace {

constexpr Rgba8 kClear{0, 0, 255, 255};
constexpr Rgba8 kFrame{200, 40, 40, 255};  // the border slices
constexpr Rgba8 kInside{40, 200, 40, 255}; // the centre slice
constexpr Rgba8 kOther{250, 250, 0, 255};  // a picture packed beside it
// 1 - 23/91 is a hair short of 68/91 in floats: the right and top slices start a texel early unless
// the texel rectangle is taken with care.
constexpr int kSize = 91, kBorder = 23;

using test::Fill;

TEST(SlicedSeamTest, SlicesMeetWithoutGapsOrForeignTexelsAtFractionalScales) {
    Screen::SetSize({1080, 1920}, {1080, 1920});
    Engine engine;
    auto out = SdlRenderer::Offscreen(1080, 1920);
    ASSERT_NE(out, nullptr);
    TextureAtlas atlas(out.get(), 256);
    SceneRenderer scene(*out);
    scene.SetClearColor(kClear);
    scene.SetWhiteSprite(atlas.White());
    // Neighbours on both sides in the page, so a texel pulled from past the frame's edge shows.
    const auto other = Fill(kSize, kSize, [](int, int) { return kOther; });
    atlas.Add("before", kSize, kSize, other.data());
    const auto framed = Fill(kSize, kSize, [](int x, int y) {
        const bool inside = x >= kBorder && x < kSize - kBorder && y >= kBorder && y < kSize - kBorder;
        return inside ? kInside : kFrame;
    });
    auto sprite = atlas.Add("framed", kSize, kSize, framed.data(), {kBorder, kBorder, kBorder, kBorder});
    atlas.Add("after", kSize, kSize, other.data());
    ASSERT_TRUE(sprite);

    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<Canvas>();
    Node* node = Node::Create("Button", canvasNode);
    node->sizeDelta = {301.3f, 157.7f};
    auto* image = node->AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetType(Image::Type::Sliced);

    struct Case {
        float scale;
        Vec2 at;
    };
    for (const Case& c :
         {Case{0.93f, {13.37f, 7.71f}}, Case{0.97f, {-20.5f, 3.25f}}, Case{1.0f, {0.6f, -0.4f}},
          Case{1.07f, {101.15f, 55.55f}}, Case{1.15f, {-7.8f, -9.9f}}, Case{2.5f, {3.3f, 1.1f}}}) {
        SCOPED_TRACE(c.scale);
        node->anchoredPosition = c.at;
        node->localScale = {c.scale, c.scale, 1};
        scene.Invalidate();
        scene.Render();
        const auto frame = out->ReadPixels();
        ASSERT_TRUE(frame && frame->Valid());
        auto pixel = [&](int x, int y) {
            const auto* p =
                &frame->pixels[(static_cast<std::size_t>(y) * 1080u + static_cast<std::size_t>(x)) * 4u];
            return Rgba8{p[0], p[1], p[2], p[3]};
        };
        // The picture's rectangle in output pixels (y down), its frame band, and a pixel of slack at
        // every edge, where a rounded corner may fall either way.
        const float cx = 540 + c.at.x, cy = 960 - c.at.y;
        const float hw = 301.3f * c.scale / 2, hh = 157.7f * c.scale / 2, band = kBorder * c.scale;
        int gaps = 0, foreign = 0, wrongInside = 0, wrongFrame = 0;
        for (int y = static_cast<int>(std::ceil(cy - hh)) + 1; y < static_cast<int>(cy + hh) - 1; ++y)
            for (int x = static_cast<int>(std::ceil(cx - hw)) + 1; x < static_cast<int>(cx + hw) - 1; ++x) {
                const Rgba8 p = pixel(x, y);
                gaps += p == kClear;
                foreign += p == kOther;
                const float dx = std::min(x + 0.5f - (cx - hw), cx + hw - x - 0.5f);
                const float dy = std::min(y + 0.5f - (cy - hh), cy + hh - y - 0.5f);
                const float inner = std::min(dx, dy) - band; // > 0 inside the centre slice
                if (inner > 1.5f) wrongInside += !(p == kInside);
                if (inner < -1.5f) wrongFrame += !(p == kFrame);
            }
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(foreign, 0);
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongFrame, 0);
    }
    Node::Destroy(canvasNode);
    engine.Tick(1.0f / 60);
}

} // namespace
} // namespace pv
