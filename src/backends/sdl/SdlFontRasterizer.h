#pragma once
// Glyph metrics and coverage bitmaps through SDL_ttf (FreeType), for the engine's glyph atlas.
// One FontId per file and pixel size; a collection (.ttc) opens its first face.
//
//   SdlFontRasterizer fonts;
//   FontId latin = fonts.OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 32);
//   auto a = fonts.Rasterize(latin, U'A');

#include "platform/FontRasterizer.h"

#include <SDL_ttf.h>

#include <string>
#include <unordered_map>

namespace pv {

class SdlFontRasterizer final : public FontRasterizer {
public:
    SdlFontRasterizer();
    ~SdlFontRasterizer() override;
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    FontId OpenFont(std::string_view path, int pixelSize) override;
    void CloseFont(FontId font) override;

    std::optional<FontMetrics> Metrics(FontId font) const override;
    bool HasGlyph(FontId font, char32_t codePoint) const override;
    std::optional<GlyphMetrics> Glyph(FontId font, char32_t codePoint) const override;
    std::optional<GlyphBitmap> Rasterize(FontId font, char32_t codePoint) const override;
    int Kerning(FontId font, char32_t left, char32_t right) const override;

    bool Ready() const { return m_ready; }

private:
    TTF_Font* Find(FontId font) const;

    bool m_ready = false;
    std::unordered_map<FontId, TTF_Font*> m_fonts;
    FontId m_next = 1;
};

} // namespace pv
