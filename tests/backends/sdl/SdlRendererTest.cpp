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
