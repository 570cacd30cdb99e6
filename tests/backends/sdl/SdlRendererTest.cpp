#include "backends/sdl/SdlRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace pv {
namespace {

constexpr int kW = 64, kH = 48;
constexpr Rgba8 kClear{10, 20, 30, 255};

struct Frame {
    RgbaImage image;
    Rgba8 At(int x, int y) const {
        const auto* p = &image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                       static_cast<std::size_t>(x)) *
                                      4u];
        return {p[0], p[1], p[2], p[3]};
    }
};

// A quad over [x0,x1) x [y0,y1) in pixels, one colour, UVs spanning the texture.
struct Quad {
    std::vector<RenderVertex> vertices;
    std::vector<std::uint32_t> indices{0, 1, 2, 0, 2, 3};
    Quad(float x0, float y0, float x1, float y1, Rgba8 c) {
        vertices = {{x0, y0, c, 0, 0}, {x1, y0, c, 1, 0}, {x1, y1, c, 1, 1}, {x0, y1, c, 0, 1}};
    }
    DrawCall Call(TextureId texture = 0, std::optional<PixelRect> clip = {}) const {
        return {vertices, indices, texture, clip};
    }
};

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = SdlRenderer::Offscreen(kW, kH);
        ASSERT_NE(renderer, nullptr);
    }
    Frame Render(const std::function<void()>& draws) {
        renderer->BeginFrame(kClear);
        draws();
        renderer->EndFrame();
        auto image = renderer->ReadPixels();
        EXPECT_TRUE(image && image->Valid());
        return {image ? *image : RgbaImage{}};
    }
    std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(SdlRendererTest, OffscreenHasTheAskedSizeAndClears) {
    EXPECT_EQ(renderer->OutputSize(), (PixelSize{kW, kH}));
    const Frame f = Render([] {});
    EXPECT_EQ(f.image.width, kW);
    EXPECT_EQ(f.image.height, kH);
    EXPECT_EQ(f.At(0, 0), kClear);
    EXPECT_EQ(f.At(kW - 1, kH - 1), kClear);
}

TEST_F(SdlRendererTest, ColouredTriangleCoversItsPixelsOnly) {
    // Lower-left half of the frame, split along the diagonal from (0,0) to (64,48).
    const std::vector<RenderVertex> v{
        {0, 0, {255, 0, 0, 255}, 0, 0}, {kW, kH, {255, 0, 0, 255}, 0, 0}, {0, kH, {255, 0, 0, 255}, 0, 0}};
    const std::vector<std::uint32_t> i{0, 1, 2};
    const Frame f = Render([&] { renderer->Draw({v, i, 0, {}}); });
    EXPECT_EQ(f.At(5, 40), (Rgba8{255, 0, 0, 255})); // inside, below the diagonal
    EXPECT_EQ(f.At(60, 5), kClear);                  // above it
    EXPECT_EQ(f.At(30, 10), kClear);
    EXPECT_EQ(f.At(10, 30), (Rgba8{255, 0, 0, 255}));
}

TEST_F(SdlRendererTest, TexturedQuadIsModulatedAndAlphaBlended) {
    std::vector<std::uint8_t> green(4 * 4 * 4);
    for (std::size_t p = 0; p < green.size(); p += 4) {
        green[p] = 0;
        green[p + 1] = 200;
        green[p + 2] = 0;
        green[p + 3] = 255;
    }
    const TextureId texture = renderer->CreateTexture(4, 4, green.data());
    ASSERT_NE(texture, 0u);
    const Quad opaque(0, 0, 32, 48, {255, 255, 255, 255});
    const Quad half(32, 0, 64, 48, {255, 255, 255, 128}); // half-transparent over the clear colour
    const Frame f = Render([&] {
        renderer->Draw(opaque.Call(texture));
        renderer->Draw(half.Call(texture));
    });
    EXPECT_EQ(f.At(16, 24), (Rgba8{0, 200, 0, 255}));
    const Rgba8 blended = f.At(48, 24);
    EXPECT_NEAR(blended.r, 5, 2);   // 10 * (1 - 0.5)
    EXPECT_NEAR(blended.g, 110, 2); // 200 * 0.5 + 20 * 0.5
    EXPECT_NEAR(blended.b, 15, 2);
}

// A turned picture is drawn by the renderer itself, not SDL's triangle by triangle: each quarter of
// the picture shows where it has turned to, tinted, blended, cut by the clip, and in draw order
// with the upright pictures of the same call.
TEST_F(SdlRendererTest, TurnedPictureShowsItsQuartersWhereTheyTurned) {
    std::vector<std::uint8_t> quarters(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &quarters[static_cast<std::size_t>((y * 8 + x) * 4)];
            p[0] = x < 4 ? 200 : 0; // red on the left
            p[1] = y < 4 ? 0 : 200; // green below
            p[2] = 100;
            p[3] = 255;
        }
    const TextureId texture = renderer->CreateTexture(8, 8, quarters.data());
    ASSERT_NE(texture, 0u);
    // 36 pixels square about (32, 24), turned a quarter turn clockwise on the screen (y down): the
    // picture's top-left corner lands at the top right.
    const Rgba8 tint{255, 255, 255, 255};
    std::vector<RenderVertex> v{
        {50, 6, tint, 0, 0}, {50, 42, tint, 1, 0}, {14, 42, tint, 1, 1}, {14, 6, tint, 0, 1}};
    // Turned a little off the quarter, so it is not an upright blit.
    for (RenderVertex& corner : v) {
        const float dx = corner.x - 32, dy = corner.y - 24;
        corner.x = 32 + dx * 0.9962f - dy * 0.0872f;
        corner.y = 24 + dx * 0.0872f + dy * 0.9962f;
    }
    // An upright picture after it in the same call, over its bottom-left corner.
    v.insert(
        v.end(),
        {{0, 40, tint, 0.5f, 0.5f}, {8, 40, tint, 1, 0.5f}, {8, 48, tint, 1, 1}, {0, 48, tint, 0.5f, 1}});
    const std::vector<std::uint32_t> i{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const Frame f = Render([&] { renderer->Draw({v, i, texture, {}}); });
    EXPECT_EQ(f.At(40, 14), (Rgba8{200, 0, 100, 255})) << "the top-left quarter, now top right";
    EXPECT_EQ(f.At(40, 34), (Rgba8{0, 0, 100, 255})) << "the top-right quarter, now bottom right";
    EXPECT_EQ(f.At(24, 34), (Rgba8{0, 200, 100, 255}));
    EXPECT_EQ(f.At(24, 14), (Rgba8{200, 200, 100, 255}));
    EXPECT_EQ(f.At(2, 2), kClear) << "outside it";
    EXPECT_EQ(f.At(60, 46), kClear);
    EXPECT_EQ(f.At(4, 44), (Rgba8{0, 200, 100, 255})) << "the upright picture, drawn after it";

    // Half faded and tinted, cut by a clip.
    for (std::size_t k = 0; k < 4; ++k)
        v[k].color = {255, 128, 255, 128};
    const Frame g = Render([&] { renderer->Draw({v, i, texture, PixelRect{32, 0, 32, 48}}); });
    const Rgba8 faded = g.At(40, 14);
    EXPECT_NEAR(faded.r, 200 * 128 / 255 + 10 * 127 / 255, 2);
    EXPECT_NEAR(faded.g, 20 * 127 / 255, 2);
    EXPECT_NEAR(faded.b, 100 * 128 / 255 + 30 * 127 / 255, 2);
    EXPECT_EQ(g.At(24, 14), kClear) << "left of the clip";
}

// A plain colour shares the atlas as one white texel stretched over its rectangle (the dimmer over
// the window); the renderer fills it instead, with the same look, and only where the texel is white.
TEST_F(SdlRendererTest, PlainColourFromAWhiteTexelIsFilled) {
    const std::vector<std::uint8_t> texels{255, 255, 255, 255, 0, 200, 0, 255}; // white, then green
    const TextureId texture = renderer->CreateTexture(2, 1, texels.data());
    ASSERT_NE(texture, 0u);
    const auto plain = [](float x0, float x1, Rgba8 c, float u) {
        return std::vector<RenderVertex>{
            {x0, 0, c, u, 0.5f}, {x1, 0, c, u, 0.5f}, {x1, kH, c, u, 0.5f}, {x0, kH, c, u, 0.5f}};
    };
    std::vector<RenderVertex> v = plain(0, 32, {200, 0, 0, 128}, 0.25f);
    // The green texel across a rectangle: a picture.
    const Rgba8 white{255, 255, 255, 255};
    v.insert(
        v.end(),
        {{32, 0, white, 0.5f, 0}, {64, 0, white, 1, 0}, {64, kH, white, 1, 1}, {32, kH, white, 0.5f, 1}});
    const std::vector<std::uint32_t> i{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const Frame f = Render([&] { renderer->Draw({v, i, texture, PixelRect{0, 8, kW, 32}}); });
    const Rgba8 red = f.At(16, 24);
    EXPECT_NEAR(red.r, 200 * 128 / 255 + 10 * 127 / 255, 2);
    EXPECT_NEAR(red.g, 20 * 127 / 255, 2);
    EXPECT_NEAR(red.b, 30 * 127 / 255, 2);
    EXPECT_EQ(f.At(48, 24), (Rgba8{0, 200, 0, 255})) << "drawn in turn with the fill";
    EXPECT_EQ(f.At(16, 4), kClear) << "the clip holds for a fill";
    EXPECT_EQ(f.At(16, 44), kClear);
}

TEST_F(SdlRendererTest, ClipRectKeepsDrawingInside) {
    const Quad everywhere(0, 0, kW, kH, {0, 0, 255, 255});
    const Frame f = Render([&] { renderer->Draw(everywhere.Call(0, PixelRect{8, 4, 16, 10})); });
    EXPECT_EQ(f.At(8, 4), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(f.At(23, 13), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(f.At(24, 13), kClear);
    EXPECT_EQ(f.At(23, 14), kClear);
    EXPECT_EQ(f.At(7, 4), kClear);
    EXPECT_EQ(f.At(50, 40), kClear);
}

TEST_F(SdlRendererTest, MalformedDrawsDrawNothing) {
    const Quad q(0, 0, kW, kH, {255, 255, 255, 255});
    struct Case {
        const char* what;
        std::vector<std::uint32_t> indices;
        TextureId texture;
        std::optional<PixelRect> clip;
    };
    const std::vector<Case> cases{
        {"index past the vertices", {0, 1, 4}, 0, {}},
        {"not whole triangles", {0, 1, 2, 0}, 0, {}},
        {"unknown texture", {0, 1, 2}, 999, {}},
        {"empty clip", {0, 1, 2}, 0, PixelRect{0, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        const Frame f = Render([&] { renderer->Draw({q.vertices, c.indices, c.texture, c.clip}); });
        EXPECT_EQ(f.At(kW - 2, 1), kClear) << c.what;
        EXPECT_EQ(f.At(kW / 2, kH / 2), kClear) << c.what;
    }
}

TEST_F(SdlRendererTest, TextureUpdatesStayInsideTheTexture) {
    const TextureId texture = renderer->CreateTexture(8, 8, nullptr);
    ASSERT_NE(texture, 0u);
    const std::vector<std::uint8_t> red(4 * 4 * 4, 255);
    EXPECT_TRUE(renderer->UpdateTexture(texture, {4, 4, 4, 4}, red.data()));
    EXPECT_FALSE(renderer->UpdateTexture(texture, {5, 4, 4, 4}, red.data()));
    EXPECT_FALSE(renderer->UpdateTexture(texture, {-1, 0, 4, 4}, red.data()));
    EXPECT_FALSE(renderer->UpdateTexture(texture + 100, {0, 0, 4, 4}, red.data()));
    // The untouched part of a texture made without pixels is transparent; the updated part is white.
    const Quad q(0, 0, kW, kH, {255, 255, 255, 255});
    const Frame f = Render([&] { renderer->Draw(q.Call(texture)); });
    EXPECT_EQ(f.At(4, 4), kClear);
    EXPECT_EQ(f.At(kW - 4, kH - 4), (Rgba8{255, 255, 255, 255}));
    renderer->DestroyTexture(texture);
    EXPECT_EQ(renderer->TextureCount(), 0u);
}

TEST(SdlRendererOffscreen, RefusesSizesWithoutPixels) {
    EXPECT_EQ(SdlRenderer::Offscreen(0, 10), nullptr);
    EXPECT_EQ(SdlRenderer::Offscreen(10, -1), nullptr);
}

} // namespace
} // namespace pv
