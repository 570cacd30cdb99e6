#pragma once
// Shared pieces of the interface tests: a font rasterizer with fixed metrics, and a fixture with an
// engine, a 1080 x 1920 screen and one canvas (so world units are canvas units and window points
// are canvas units shifted to the top-left corner).

#include "backends/headless/RecordingRenderer.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "platform/FontRasterizer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace pv::test {

// Two fonts by file name: "latin.ttf" draws printable ASCII, "cjk.ttf" draws U+4E00..U+9FFF and
// the CJK punctuation block. At size s: Latin glyphs advance s/2 and are (s/2 - 2) x (s*0.7) pixels
// one pixel right of the pen; CJK glyphs advance s and are (s - 2) x (s*0.9). The space advances s/2
// with no pixels. Ascent 0.8 s, descent 0.2 s, line height 1.2 s.
class FakeFontRasterizer final : public FontRasterizer {
public:
    FontId OpenFont(std::string_view path, int pixelSize) override {
        if (path != "latin.ttf" && path != "cjk.ttf") return 0;
        const FontId id = m_next++;
        m_fonts[id] = {path == "cjk.ttf", pixelSize};
        return id;
    }
    void CloseFont(FontId font) override { m_fonts.erase(font); }
    std::optional<FontMetrics> Metrics(FontId font) const override {
        auto it = m_fonts.find(font);
        if (it == m_fonts.end()) return std::nullopt;
        const int s = it->second.size;
        return FontMetrics{s * 8 / 10, s * 2 / 10, s * 12 / 10};
    }
    bool HasGlyph(FontId font, char32_t cp) const override {
        auto it = m_fonts.find(font);
        if (it == m_fonts.end()) return false;
        if (it->second.cjk) return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3000 && cp <= 0x303F);
        return cp >= 0x20 && cp < 0x7F;
    }
    std::optional<GlyphMetrics> Glyph(FontId font, char32_t cp) const override {
        if (!HasGlyph(font, cp)) return std::nullopt;
        const auto& f = m_fonts.at(font);
        const int s = f.size;
        if (cp == ' ') return GlyphMetrics{s / 2, 0, 0, 0, 0};
        if (f.cjk) return GlyphMetrics{s, 1, s * 8 / 10, s - 2, s * 9 / 10};
        return GlyphMetrics{s / 2, 1, s * 7 / 10, s / 2 - 2, s * 7 / 10};
    }
    std::optional<GlyphBitmap> Rasterize(FontId font, char32_t cp) const override {
        auto m = Glyph(font, cp);
        if (!m) return std::nullopt;
        ++rasterized;
        GlyphBitmap b;
        b.metrics = *m;
        b.coverage.assign(static_cast<std::size_t>(m->width * m->height), 200);
        return b;
    }
    int Kerning(FontId, char32_t, char32_t) const override { return 0; }

    mutable int rasterized = 0;

private:
    struct Face {
        bool cjk = false;
        int size = 0;
    };
    std::map<FontId, Face> m_fonts;
    FontId m_next = 1;
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Screen::SetSize({1080, 1920}, {1080, 1920});
        canvasNode = Node::Create("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
    }
    ~UiTest() override { Screen::SetSize({1080, 1920}, {1080, 1920}); }

    // A node of `size` centred at `at` (canvas units) under `parent` (the canvas when null).
    Node* Box(const char* name, Vec2 at, Vec2 size, Node* parent = nullptr) {
        Node* n = Node::Create(name, parent ? parent : canvasNode);
        n->anchoredPosition = at;
        n->sizeDelta = size;
        return n;
    }
    std::shared_ptr<Font> MakeFont(std::vector<std::string> files = {"latin.ttf", "cjk.ttf"}) {
        return Font::Create(glyphs, "Test", std::move(files));
    }

    Engine engine;
    RecordingRenderer renderer;
    FakeFontRasterizer rasterizer;
    TextureAtlas atlas{&renderer, 512};
    GlyphAtlas glyphs{rasterizer, atlas};
    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace pv::test
