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

namespace {

// Counts how often a write reaches below every row written before: each time a page whose texture
// grows as it is written (the software rasteriser's) would have to grow; and the bytes handed over.
class GrowthCounter final : public Renderer {
public:
    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) override {
        return m_pixels.CreateTexture(width, height, rgba);
    }
    bool UpdateTexture(TextureId texture, PixelRect area, const std::uint8_t* rgba) override {
        bytes += static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4u;
        widest = std::max(widest, static_cast<std::size_t>(area.width) * 4u);
        int& rows = m_rows[texture];
        if (area.y + area.height > rows) {
            rows = area.y + area.height;
            ++grows;
        }
        return m_pixels.UpdateTexture(texture, area, rgba);
    }
    void DestroyTexture(TextureId texture) override { m_pixels.DestroyTexture(texture); }
    void BeginFrame(Rgba8) override {}
    void Draw(const DrawCall&) override {}
    void EndFrame() override {}
    std::optional<RgbaImage> ReadPixels() override { return std::nullopt; }
    PixelSize OutputSize() const override { return {64, 64}; }

    const RgbaImage* Pixels(TextureId texture) const { return m_pixels.TexturePixels(texture); }
    int grows = 0;
    std::size_t bytes = 0;  // handed over so far
    std::size_t widest = 0; // the longest row of any write

private:
    RecordingRenderer m_pixels;
    std::map<TextureId, int> m_rows;
};

} // namespace

TEST(TextureAtlasTest, AddAllWritesAPageDownwardOnceAndPacksEachPictureAsAddWould) {
    GrowthCounter renderer;
    TextureAtlas atlas(&renderer, 256, 2);
    std::mt19937 random(11);
    std::vector<RgbaImage> images;
    for (int i = 0; i < 30; ++i) {
        const int w = 8 + static_cast<int>(random() % 40), h = 8 + static_cast<int>(random() % 40);
        images.push_back({w, h,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4),
                                                    static_cast<std::uint8_t>(i + 1))});
    }
    std::vector<TextureAtlas::Picture> pictures;
    for (std::size_t i = 0; i < images.size(); ++i)
        pictures.push_back({"p" + std::to_string(i), std::make_shared<RgbaImage>(images[i]), {}});
    pictures.push_back(
        {"broken", std::make_shared<RgbaImage>(RgbaImage{4, 4, std::vector<std::uint8_t>(3)}), {}});
    const auto sprites = atlas.AddAll(pictures);

    ASSERT_EQ(sprites.size(), pictures.size());
    EXPECT_EQ(sprites.back(), nullptr);
    ASSERT_EQ(atlas.PageCount(), 1); // 30 pictures of up to 47 x 47 fit one 256 page
    // One pass down the page: the first write reaches its lowest row, no later one goes further.
    EXPECT_EQ(renderer.grows, 1);
    const RgbaImage* page = renderer.Pixels(atlas.PageTexture(0));
    ASSERT_NE(page, nullptr);
    for (std::size_t i = 0; i < images.size(); ++i) {
        ASSERT_TRUE(sprites[i]) << i;
        EXPECT_EQ(atlas.Find(pictures[i].name), sprites[i]);
        EXPECT_EQ(sprites[i]->rect.width, images[i].width);
        const int x = static_cast<int>(sprites[i]->rect.x), y = static_cast<int>(sprites[i]->rect.y);
        const auto at = [&](int px, int py) {
            return page->pixels[static_cast<std::size_t>((py * page->width + px) * 4)];
        };
        EXPECT_EQ(at(x, y), i + 1) << i;
        EXPECT_EQ(at(x - 1, y - 1), i + 1) << i << ": the margin repeats the edge";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(sprites[i]->rect, sprites[j]->rect, 2)) << i << " and " << j;
    }
    EXPECT_EQ(atlas.AddAll({pictures[3]})[0], sprites[3]); // a name is packed once
}

namespace {

// Pictures of many sizes, each pixel telling its picture, column and row apart.
std::vector<TextureAtlas::Picture> PatternedPictures(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<TextureAtlas::Picture> pictures;
    for (int i = 0; i < count; ++i) {
        const int w = 4 + static_cast<int>(random() % 60), h = 4 + static_cast<int>(random() % 90);
        auto image = std::make_shared<RgbaImage>();
        image->width = w;
        image->height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->pixels.insert(image->pixels.end(),
                                     {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(x),
                                      static_cast<std::uint8_t>(y), 255});
        pictures.push_back({"p" + std::to_string(i), std::move(image), {}});
    }
    return pictures;
}

} // namespace

// A batch written a step at a time ends as the same page as one written at once, every step stays
// within its size (a row at least), the page grows once, and the wait for it ends with the last row.
TEST(TextureAtlasTest, ABatchWrittenInStepsMakesTheSamePageAndTheWaitEndsWithTheLastRow) {
    const auto pictures = PatternedPictures(40, 5);
    GrowthCounter whole;
    TextureAtlas atOnce(&whole, 512, 2);
    atOnce.White(); // a page holding something already, as at start-up
    const auto expected = atOnce.AddAll(pictures);
    ASSERT_FALSE(atOnce.Writing());
    ASSERT_EQ(atOnce.PageCount(), 1);

    for (const std::size_t step : {std::size_t{1}, std::size_t{3000}, std::size_t{64} << 10}) {
        SCOPED_TRACE(step);
        GrowthCounter log;
        TextureAtlas atlas(&log, 512, 2);
        atlas.White();
        atlas.SetStepBytes(step);
        const auto sprites = atlas.AddAll(pictures);
        ASSERT_EQ(sprites.size(), expected.size());
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            ASSERT_TRUE(sprites[i]);
            EXPECT_EQ(sprites[i]->rect.x, expected[i]->rect.x);
            EXPECT_EQ(sprites[i]->rect.y, expected[i]->rect.y);
        }
        EXPECT_TRUE(atlas.Writing());
        bool written = false;
        atlas.WhenWritten([&] { written = true; });
        int steps = 0;
        while (atlas.Writing()) {
            ASSERT_FALSE(written);
            const std::size_t before = log.bytes;
            atlas.WriteStep();
            EXPECT_LE(log.bytes - before, std::max(step, log.widest)) << "step " << steps;
            ASSERT_LT(++steps, 1 << 20);
        }
        EXPECT_TRUE(written);
        EXPECT_GT(steps, step < 4096 ? 50 : 3);
        EXPECT_EQ(log.grows, 2) << "the white square's row, then the whole batch";
        const RgbaImage* page = log.Pixels(atlas.PageTexture(0));
        const RgbaImage* reference = whole.Pixels(atOnce.PageTexture(0));
        ASSERT_TRUE(page && reference);
        EXPECT_EQ(page->pixels, reference->pixels);
        bool again = false;
        atlas.WhenWritten([&] { again = true; });
        EXPECT_TRUE(again) << "nothing waits: at once";
    }
}
