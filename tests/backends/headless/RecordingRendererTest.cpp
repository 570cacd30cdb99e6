/*
 * Drives a renderer that records draw calls instead of painting them, and reads back what it kept.
 * Draws are given between BeginFrame and EndFrame; the finished frame is then read through
 * LastFrame, its size joins a list with one entry per frame, and draws that break a rule only
 * raise a counter. Textures live beside the frames under ids, can be patched by rectangle, and can
 * be held with or without their pixels. Each test builds its own renderer, so counts start fresh.
 */
#include "backends/headless/RecordingRenderer.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// The corners run round the square in order, so 0 and 2 are opposite each other and the index list
// can split it along that diagonal.
const RenderVertex kQuad[] = {
    {0, 0, {255, 0, 0, 255}, 0, 0},
    {10, 0, {255, 0, 0, 255}, 1, 0},
    {10, 10, {255, 0, 0, 255}, 1, 1},
    {0, 10, {255, 0, 0, 255}, 0, 1},
};
// Two triangles sharing the edge 0-2: six indices, a multiple of three, each below the vertex
// count of 4.
const std::uint32_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

TEST(RecordingRendererTest, KeepsTheDrawCallsOfTheLastFrameAndACountPerFrame) {
    RecordingRenderer renderer({540, 960});
    const std::vector<std::uint8_t> pixels(2 * 2 * 4, 200);
    const TextureId texture = renderer.CreateTexture(2, 2, pixels.data());
    ASSERT_NE(texture, 0u);

    renderer.BeginFrame({1, 2, 3, 255});
    renderer.Draw({kQuad, kQuadIndices, texture, PixelRect{5, 5, 20, 20}});
    renderer.Draw({kQuad, kQuadIndices, 0, std::nullopt});
    // Read before EndFrame: the calls of an open frame are already visible here.
    EXPECT_EQ(renderer.CurrentFrame().size(), 2u);
    renderer.EndFrame();
    // A frame without draws still counts; it gives the 0 in {2, 0, 1}.
    renderer.BeginFrame({});
    renderer.EndFrame();
    renderer.BeginFrame({});
    renderer.Draw({kQuad, kQuadIndices, 0, std::nullopt});
    renderer.EndFrame();

    EXPECT_EQ(renderer.DrawCallsPerFrame(), (std::vector<std::size_t>{2, 0, 1}));
    ASSERT_EQ(renderer.LastFrame().size(), 1u);
    EXPECT_EQ(renderer.LastFrame()[0].texture, 0u);

    // The first frame's calls are gone, but what they held was copied, not referenced.
    RecordingRenderer again;
    const TextureId t = again.CreateTexture(1, 1, nullptr);
    {
        // The vertices are put in a vector because kQuad is const and could not be overwritten
        // after the frame.
        std::vector<RenderVertex> vertices(std::begin(kQuad), std::end(kQuad));
        again.BeginFrame({});
        again.Draw({vertices, kQuadIndices, t, PixelRect{1, 2, 3, 4}});
        again.EndFrame();
        // Same size as before, so the old storage itself is overwritten with zeros. A record that
        // merely pointed at it would give x = 0 for vertex 2 below, not 10.
        vertices.assign(4, RenderVertex{});
    }
    const RecordedDraw& draw = again.LastFrame().at(0);
    EXPECT_EQ(draw.texture, t);
    EXPECT_EQ(draw.vertices[2].x, 10);
    EXPECT_EQ(draw.vertices[2].color, (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(draw.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(draw.clip, (PixelRect{1, 2, 3, 4}));
}

TEST(RecordingRendererTest, RejectsWhatARealBackendWouldNotDraw) {
    RecordingRenderer renderer;
    // Four vertices allow the indices 0 to 3, so 4 is the first one out of range.
    const std::uint32_t outOfRange[] = {0, 1, 4};
    const std::uint32_t notTriangles[] = {0, 1};
    renderer.Draw({kQuad, kQuadIndices, 0, std::nullopt}); // outside a frame
    renderer.BeginFrame({});
    renderer.Draw({kQuad, outOfRange, 0, std::nullopt});
    renderer.Draw({kQuad, notTriangles, 0, std::nullopt});
    // No texture was created here, so 77 belongs to none; 0 is different and means drawing without
    // a texture.
    renderer.Draw({kQuad, kQuadIndices, 77, std::nullopt}); // unknown texture
    renderer.EndFrame();
    // One draw before BeginFrame and three inside it make 4. Each breaks a single rule, so the
    // loss of one check would show as a lower count.
    EXPECT_EQ(renderer.RejectedDraws(), 4u);
    EXPECT_TRUE(renderer.LastFrame().empty());
}

TEST(RecordingRendererTest, UpdatesARectangleOfATexture) {
    RecordingRenderer renderer;
    const TextureId texture = renderer.CreateTexture(4, 3, nullptr);
    const std::vector<std::uint8_t> patch(2 * 2 * 4, 9);
    ASSERT_TRUE(renderer.UpdateTexture(texture, {1, 1, 2, 2}, patch.data()));
    // Columns 3 and 4 and rows 2 and 3 are asked for, but the texture ends at column 3 and row 2.
    // Pixel (3, 2) would fit, and its check below shows that a refused update does not write even
    // the part that fits.
    EXPECT_FALSE(renderer.UpdateTexture(texture, {3, 2, 2, 2}, patch.data())); // sticks out
    EXPECT_FALSE(renderer.UpdateTexture(texture + 1, {0, 0, 1, 1}, patch.data()));
    const RgbaImage* image = renderer.TexturePixels(texture);
    ASSERT_NE(image, nullptr);
    // Gives the first of the pixel's four bytes: for (2, 2) that is (2 * 4 + 2) * 4 = 40. The
    // inner 4 is the texture width, the outer one the bytes per pixel.
    auto at = [&](int x, int y) { return image->pixels[static_cast<std::size_t>((y * 4 + x) * 4)]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 1), 9);
    EXPECT_EQ(at(2, 2), 9);
    EXPECT_EQ(at(3, 2), 0);
    EXPECT_EQ(at(1, 0), 0);
    renderer.DestroyTexture(texture);
    EXPECT_EQ(renderer.TexturePixels(texture), nullptr);
}

// A page to be filled later holds the rows written so far, not a page of zeros; a renderer that
// keeps no pixels holds none at all and still checks and counts every update.
TEST(RecordingRendererTest, HoldsOnlyThePixelsItMust) {
    const std::vector<std::uint8_t> patch(8 * 10 * 4, 7);
    for (const bool keep : {true, false}) {
        RecordingRenderer renderer({540, 960}, keep);
        const TextureId page = renderer.CreateTexture(64, 1024, nullptr);
        EXPECT_EQ(renderer.TextureBytes(), 0u) << keep;
        ASSERT_TRUE(renderer.UpdateTexture(page, {8, 0, 8, 10}, patch.data()));
        // 60 + 8 = 68 goes past the page width of 64.
        EXPECT_FALSE(renderer.UpdateTexture(page, {60, 0, 8, 10}, patch.data())) << "sticks out";
        // Only the accepted update counts, whether pixels are kept or not.
        EXPECT_EQ(renderer.TextureRevision(), 1u);
        // Rows 0 to 9 are held at full page width, 64 * 10 * 4 = 2560 bytes, where the whole page
        // would take 262144.
        EXPECT_EQ(renderer.TextureBytes(), keep ? 64u * 10u * 4u : 0u);
        const RgbaImage* image = renderer.TexturePixels(page);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 64);
        EXPECT_EQ(image->height, 1024);
        if (keep) {
            ASSERT_TRUE(image->Valid());
            EXPECT_EQ(image->pixels[(5 * 64 + 8) * 4], 7);
            EXPECT_EQ(image->pixels[(500 * 64 + 8) * 4], 0) << "rows not written read as clear";
        } else {
            EXPECT_TRUE(image->pixels.empty());
        }
    }
}

} // namespace
