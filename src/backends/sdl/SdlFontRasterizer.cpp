/*
 * Answers the engine's questions about fonts, glyphs and kerning through SDL_ttf, with each open
 * font known by a FontId. The questions build on one another: Rasterize starts from Glyph, Glyph
 * from HasGlyph, and HasGlyph from Find, so an unknown id or a character the font lacks gives an
 * empty answer before SDL_ttf is asked to measure or draw. SDL_ttf has to stay initialised for as
 * long as fonts are open, which ties its lifetime to this object.
 */
#include "backends/sdl/SdlFontRasterizer.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace pv {
namespace {

const Logger log{"SdlFontRasterizer"};

// Code points beyond the Unicode range, and surrogates, are no characters at all.
bool IsCharacter(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

} // namespace

SdlFontRasterizer::SdlFontRasterizer() {
    // A failure here does not throw: the object stays usable, but OpenFont then answers 0 each
    // time.
    m_ready = TTF_Init() == 0;
    if (!m_ready) log.Error("font engine unavailable: {}", TTF_GetError());
}

SdlFontRasterizer::~SdlFontRasterizer() {
    // Fonts are closed before TTF_Quit, as SDL_ttf must still be running to free them. The quit
    // pairs with a successful TTF_Init, hence the check.
    for (auto& [id, font] : m_fonts)
        TTF_CloseFont(font);
    if (m_ready) TTF_Quit();
}

FontId SdlFontRasterizer::OpenFont(std::string_view path, int pixelSize) {
    if (!m_ready) return 0;
    if (pixelSize <= 0 || pixelSize > 1024) {
        log.Error("font size {} refused", pixelSize);
        return 0;
    }
    const std::string file(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        log.Error("no font file at {}", file);
        return 0;
    }
    // At SDL_ttf's default 72 dpi a point is a pixel.
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), pixelSize, 0);
    if (!font) {
        log.Error("cannot open font {}: {}", file, TTF_GetError());
        return 0;
    }
    TTF_SetFontKerning(font, 1);
    // Ids count up from 1, which leaves 0 to mean failure. CloseFont does not give an id back, so
    // a stale one finds nothing rather than someone else's font.
    const FontId id = m_next++;
    m_fonts[id] = font;
    return id;
}

void SdlFontRasterizer::CloseFont(FontId font) {
    auto it = m_fonts.find(font);
    if (it == m_fonts.end()) return;
    TTF_CloseFont(it->second);
    m_fonts.erase(it);
}

TTF_Font* SdlFontRasterizer::Find(FontId font) const {
    auto it = m_fonts.find(font);
    return it == m_fonts.end() ? nullptr : it->second;
}

std::optional<FontMetrics> SdlFontRasterizer::Metrics(FontId font) const {
    TTF_Font* f = Find(font);
    if (!f) return std::nullopt;
    // SDL_ttf gives the descent as a negative offset from the baseline; the sign is turned so that
    // -7 becomes a depth of 7.
    return FontMetrics{TTF_FontAscent(f), -TTF_FontDescent(f), TTF_FontLineSkip(f)};
}

bool SdlFontRasterizer::HasGlyph(FontId font, char32_t codePoint) const {
    TTF_Font* f = Find(font);
    return f && IsCharacter(codePoint) && TTF_GlyphIsProvided32(f, codePoint) != 0;
}

std::optional<GlyphMetrics> SdlFontRasterizer::Glyph(FontId font, char32_t codePoint) const {
    if (!HasGlyph(font, codePoint)) return std::nullopt;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(Find(font), codePoint, &minx, &maxx, &miny, &maxy, &advance) != 0)
        return std::nullopt;
    // The box is measured from the pen on the baseline, with y pointing up: minx 1, maxx 9, miny
    // -2 and maxy 10 give left 1, top 10, width 8 and height 12.
    GlyphMetrics m;
    m.advance = advance;
    m.left = minx;
    m.top = maxy;
    m.width = std::max(0, maxx - minx);
    m.height = std::max(0, maxy - miny);
    // A glyph without ink, such as a space, keeps its advance but gets both sides zero, so
    // Rasterize need test only the width.
    if (m.width == 0 || m.height == 0) m.width = m.height = 0;
    return m;
}

std::optional<GlyphBitmap> SdlFontRasterizer::Rasterize(FontId font, char32_t codePoint) const {
    auto metrics = Glyph(font, codePoint);
    if (!metrics) return std::nullopt;
    GlyphBitmap bitmap;
    bitmap.metrics = *metrics;
    // This is a success with empty coverage, unlike null, so the caller still gets the advance.
    if (metrics->width == 0) return bitmap;
    TTF_Font* f = Find(font);
    // Opaque white leaves the antialiasing in the alpha channel, which is the coverage read out
    // below.
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(f, codePoint, SDL_Color{255, 255, 255, 255});
    if (!surface) {
        log.Error("glyph U+{:04X} not drawn: {}", static_cast<std::uint32_t>(codePoint), TTF_GetError());
        return std::nullopt;
    }
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        SDL_FreeSurface(surface);
        return std::nullopt;
    }
    // SDL_ttf draws a one-glyph line: the pen starts where the glyph's left edge is not cut off and
    // the baseline sits at the font's ascent, lower when the glyph reaches above it.
    const int originX = metrics->left < 0 ? 0 : metrics->left;
    // With an ascent of 20, a glyph whose top is 14 starts at row 6; one whose top is 23 starts at
    // row 0.
    const int originY = std::max(TTF_FontAscent(f), metrics->top) - metrics->top;
    // Zeros come first because the loops skip positions outside the surface, and those must read
    // as uncovered.
    bitmap.coverage.assign(
        static_cast<std::size_t>(metrics->width) * static_cast<std::size_t>(metrics->height), 0);
    SDL_LockSurface(argb);
    for (int y = 0; y < metrics->height; ++y) {
        const int sy = originY + y;
        if (sy < 0 || sy >= argb->h) continue;
        // Rows are stepped in bytes by the pitch, since SDL may pad a row beyond its width times
        // 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) +
            static_cast<std::size_t>(argb->pitch) * static_cast<std::size_t>(sy));
        for (int x = 0; x < metrics->width; ++x) {
            const int sx = originX + x;
            if (sx < 0 || sx >= argb->w) continue;
            // ARGB8888 keeps alpha in the top eight bits of the 32-bit value whatever the byte
            // order, so 0x80FFFFFF gives 128.
            bitmap.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(metrics->width) +
                            static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[sx] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
    // Without a conversion both pointers name the same surface, which must be freed once.
    if (argb != surface) SDL_FreeSurface(argb);
    SDL_FreeSurface(surface);
    return bitmap;
}

int SdlFontRasterizer::Kerning(FontId font, char32_t left, char32_t right) const {
    // SDL_ttf answers -1 for a glyph it cannot load as well, so only pairs the font draws are asked.
    if (!HasGlyph(font, left) || !HasGlyph(font, right)) return 0;
    return TTF_GetFontKerningSizeGlyphs32(Find(font), left, right);
}

} // namespace pv
