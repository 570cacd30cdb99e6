#include "UiTestKit.h"

#include "engine/base/Log.h"

#include <random>

using namespace pv;
using namespace pv::test;

namespace {

bool Overlap(const Rect& a, const Rect& b, float margin) {
    return a.x < b.x + b.width + margin && b.x < a.x + a.width + margin && a.y < b.y + b.height + margin &&
           b.y < a.y + a.height + margin;
}

} // namespace

TEST(TextureAtlasTest, PacksPicturesApartWithTheirEdgesRepeatedIntoTheMargin) {
    RecordingRenderer renderer;
    TextureAtlas atlas(&renderer, 256, 2);
    std::mt19937 random(7);
    std::vector<std::shared_ptr<const Sprite>> sprites;
    for (int i = 0; i < 60; ++i) {
        const int w = 8 + static_cast<int>(random() % 40), h = 8 + static_cast<int>(random() % 40);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), static_cast<std::uint8_t>(i + 1));
        auto s = atlas.Add("p" + std::to_string(i), w, h, rgba.data());
        ASSERT_TRUE(s);
        sprites.push_back(s);
    }
    ASSERT_GT(atlas.PageCount(), 1); // 60 pictures of up to 47 x 47 do not fit one 256 page
    for (std::size_t i = 0; i < sprites.size(); ++i)
        for (std::size_t j = i + 1; j < sprites.size(); ++j) {
            if (sprites[i]->texture != sprites[j]->texture) continue;
            EXPECT_FALSE(Overlap(sprites[i]->rect, sprites[j]->rect, 2)) << i << " and " << j;
        }
    // The uploaded page holds each picture, and one pixel beyond its edge repeats the edge.
    const Sprite& s = *sprites[5];
    const RgbaImage* page = renderer.TexturePixels(s.texture);
    ASSERT_NE(page, nullptr);
    auto at = [&](int x, int y) { return page->pixels[static_cast<std::size_t>((y * page->width + x) * 4)]; };
    const int x = static_cast<int>(s.rect.x), y = static_cast<int>(s.rect.y);
    EXPECT_EQ(at(x, y), 6);
    EXPECT_EQ(at(x - 1, y - 1), 6);
    EXPECT_EQ(at(x + static_cast<int>(s.rect.width), y), 6);
    EXPECT_EQ(atlas.Find("p5"), sprites[5]);
    EXPECT_EQ(atlas.Add("p5", 1, 1, page->pixels.data()), sprites[5]); // a name is packed once
}

TEST(TextureAtlasTest, RefusesWhatCannotBePackedWithOneLogLine) {
    int lines = 0;
    Log::SetSink([&](LogLevel, std::string_view line) {
        lines += line.find("TextureAtlas") != std::string_view::npos;
    });
    TextureAtlas atlas(nullptr, 64);
    std::vector<std::uint8_t> big(100 * 10 * 4, 1);
    EXPECT_EQ(atlas.Add("wide", 100, 10, big.data()), nullptr);
    EXPECT_EQ(atlas.Add("empty", 0, 10, big.data()), nullptr);
    EXPECT_EQ(atlas.Add("broken", RgbaImage{4, 4, std::vector<std::uint8_t>(3)}), nullptr);
    Log::SetSink({});
    EXPECT_EQ(lines, 3);
    // Without a renderer the pixels are kept, but the sprites carry no texture.
    auto s = atlas.Add("ok", 4, 4, big.data());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsMissing());
}

TEST(TextureAtlasTest, BlocksOfManyHeightsFillOnlyTheRowsTheyNeed) {
    // Glyphs of several sizes and tile faces arrive mixed: the rows in use stay close to their area,
    // since the window keeps in memory only the rows written.
    TextureAtlas atlas(nullptr, 512, 1);
    std::mt19937 random(11);
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 200);
    long area = 0;
    for (int i = 0; i < 300; ++i) {
        const int w = 6 + static_cast<int>(random() % 30), h = 8 + static_cast<int>(random() % 40);
        ASSERT_TRUE(atlas.Insert(w, h, rgba.data(), false));
        area += static_cast<long>(w + 2) * (h + 2);
    }
    ASSERT_EQ(atlas.PageCount(), 1);
    EXPECT_LE(atlas.UsedRows(0), area / 512 * 5 / 4);
    EXPECT_GE(atlas.UsedRows(0), area / 512);
}
