// Test doubles shared by the interface benchmarks: a renderer that only counts its draw calls and
// a font rasterizer with fixed metrics, so the measured time is the toolkit's own.
#pragma once

#include "platform/FontRasterizer.h"
#include "platform/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace pv::bench {

class CountingRenderer final : public Renderer {
public:
    TextureId CreateTexture(int, int, const std::uint8_t*) override { return ++m_next; }
    bool UpdateTexture(TextureId, PixelRect, const std::uint8_t*) override { return true; }
    void DestroyTexture(TextureId) override {}
    void BeginFrame(Rgba8) override { calls = 0; }
    void Draw(const DrawCall& call) override {
        ++calls;
        benchmark::DoNotOptimize(call.vertices.data());
    }
    void EndFrame() override {}
    std::optional<RgbaImage> ReadPixels() override { return std::nullopt; }
    PixelSize OutputSize() const override { return {1080, 1920}; }
    int calls = 0;

private:
    TextureId m_next = 0;
};

// Fixed metrics, like a monospaced face: enough for layout to do its real work.
class FixedRasterizer final : public FontRasterizer {
public:
    FontId OpenFont(std::string_view, int pixelSize) override {
        m_size = pixelSize;
        return 1;
    }
    void CloseFont(FontId) override {}
    std::optional<FontMetrics> Metrics(FontId) const override {
        return FontMetrics{m_size * 8 / 10, m_size / 5, m_size * 6 / 5};
    }
    bool HasGlyph(FontId, char32_t cp) const override { return cp >= 0x20 && cp < 0x7F; }
    std::optional<GlyphMetrics> Glyph(FontId, char32_t cp) const override {
        if (cp == ' ') return GlyphMetrics{m_size / 2, 0, 0, 0, 0};
        return GlyphMetrics{m_size / 2, 1, m_size * 7 / 10, m_size / 2 - 2, m_size * 7 / 10};
    }
    std::optional<GlyphBitmap> Rasterize(FontId font, char32_t cp) const override {
        auto m = Glyph(font, cp);
        if (!m) return std::nullopt;
        GlyphBitmap b;
        b.metrics = *m;
        b.coverage.assign(static_cast<std::size_t>(m->width * m->height), 255);
        return b;
    }
    int Kerning(FontId, char32_t, char32_t) const override { return 0; }

private:
    int m_size = 32;
};

} // namespace pv::bench
