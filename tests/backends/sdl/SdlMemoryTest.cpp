// A spare faulted in on another thread for SDL's next big allocation (a growing atlas page).

#include "backends/sdl/SdlMemory.h"
#include "backends/sdl/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace pv {
namespace {

TEST(SdlMemoryTest, TheSpareGoesToAnAllocationOfItsSizeOnly) {
    constexpr std::size_t kBytes = 3u << 20;
    EXPECT_FALSE(SdlMemory::AwaitSpare(kBytes)) << "none asked for yet";
    SdlMemory::PrepareSpare(kBytes);
    EXPECT_FALSE(SdlMemory::AwaitSpare(kBytes * 2)) << "none of that size";
    ASSERT_TRUE(SdlMemory::AwaitSpare(kBytes));
    EXPECT_EQ(SdlMemory::TakeSpare(kBytes / 2), nullptr) << "too small for it";
    EXPECT_EQ(SdlMemory::TakeSpare(kBytes * 2), nullptr) << "too big for it";
    void* block = SdlMemory::TakeSpare(kBytes + 64); // SDL pads a surface's pixels a little
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xab, kBytes + 64); // all of it is the taker's
    EXPECT_EQ(SdlMemory::TakeSpare(kBytes), nullptr) << "taken once";
    std::free(block);
}

TEST(SdlMemoryTest, SdlsOwnAllocationsTakeTheSpare) {
    SdlMemory::Install();
    constexpr int kWidth = 512, kRows = 1024;
    const std::size_t bytes = std::size_t{kWidth} * kRows * 4;
    SdlMemory::PrepareSpare(bytes);
    ASSERT_TRUE(SdlMemory::AwaitSpare(bytes));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kRows, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(SdlMemory::AwaitSpare(bytes)) << "the surface's pixels took it";
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[bytes - 1], 0) << "SDL clears what it takes";
    SDL_FreeSurface(surface);
    // Small ones never do.
    SdlMemory::PrepareSpare(bytes);
    ASSERT_TRUE(SdlMemory::AwaitSpare(bytes));
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(SdlMemory::AwaitSpare(bytes));
    SDL_FreeSurface(small);
    void* left = SdlMemory::TakeSpare(bytes);
    EXPECT_NE(left, nullptr) << "still there for the next big one";
    std::free(left);
}

// A page made without pixels grows as it is written: a little by doubling, and past a quarter of it
// to its full height at once, into the spare made when the page was made, keeping what it held.
TEST(SdlMemoryTest, AnAtlasPageGrowsToItsFullHeightIntoTheSpare) {
    SdlMemory::Install();
    auto renderer = SdlRenderer::Offscreen(64, 64);
    ASSERT_NE(renderer, nullptr);
    constexpr int kSide = 1024;
    const std::size_t rowBytes = kSide * 4, bytes = rowBytes * kSide;
    const TextureId page = renderer->CreateTexture(kSide, kSide, nullptr);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(renderer->TextureBytes(), 128 * rowBytes);
    const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    ASSERT_TRUE(renderer->UpdateTexture(page, {0, 130, 4, 4}, white.data()));
    EXPECT_EQ(renderer->TextureBytes(), 256 * rowBytes) << "a small growth doubles";
    EXPECT_TRUE(SdlMemory::AwaitSpare(bytes)) << "the spare made with the page waits";
    ASSERT_TRUE(renderer->UpdateTexture(page, {0, 300, 4, 4}, white.data()));
    EXPECT_EQ(renderer->TextureBytes(), kSide * rowBytes);
    EXPECT_FALSE(SdlMemory::AwaitSpare(bytes)) << "the page took it";
    // The pixels written before the growth are still there: drawn, they show.
    const RenderVertex quad[4] = {{0, 0, {255, 255, 255, 255}, 0, 130.5f / kSide},
                                  {64, 0, {255, 255, 255, 255}, 1.0f / kSide, 130.5f / kSide},
                                  {64, 64, {255, 255, 255, 255}, 1.0f / kSide, 131.0f / kSide},
                                  {0, 64, {255, 255, 255, 255}, 0, 131.0f / kSide}};
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer->BeginFrame({0, 0, 0, 255});
    renderer->Draw({quad, indices, page, std::nullopt});
    renderer->EndFrame();
    const auto frame = renderer->ReadPixels();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels[(32 * 64 + 32) * 4], 255) << "white, not the black cleared under it";
    EXPECT_EQ(frame->pixels[(32 * 64 + 32) * 4 + 1], 255);
}

} // namespace
} // namespace pv
