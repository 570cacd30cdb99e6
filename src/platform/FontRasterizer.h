#pragma once
// Glyphs of a font file at a pixel size, for the engine's own text layout: the engine asks for
// metrics to place characters and for coverage bitmaps to pack into its glyph atlas.
//
// Units are whole pixels at the size the font was opened with. Vertical values are measured from the
// baseline, upwards positive. Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pv {

// 0 is "no font".
using FontId = std::uint32_t;

struct FontMetrics {
    int ascent = 0;     // baseline to the top of the tallest glyphs
    int descent = 0;    // baseline down to the bottom of the lowest glyphs (positive)
    int lineHeight = 0; // baseline to baseline of two lines
};

struct GlyphMetrics {
    int advance = 0; // pen movement to the next glyph
    int left = 0;    // pen position to the bitmap's left column
    int top = 0;     // baseline up to the bitmap's top row
    int width = 0;   // bitmap size; 0 x 0 for blanks such as the space
    int height = 0;
};

struct GlyphBitmap {
    GlyphMetrics metrics;
    std::vector<std::uint8_t> coverage; // width * height bytes, 0 (empty) .. 255 (covered), top row first
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;

    // Opens the font file at `path` (a TrueType/OpenType file or collection) at `pixelSize`.
    // Answers 0 when the file is missing or not a font.
    virtual FontId OpenFont(std::string_view path, int pixelSize) = 0;
    // Unknown or 0: no-op.
    virtual void CloseFont(FontId font) = 0;

    virtual std::optional<FontMetrics> Metrics(FontId font) const = 0;
    // Whether the font itself draws the code point (the engine falls back to the next font if not).
    virtual bool HasGlyph(FontId font, char32_t codePoint) const = 0;
    // None when the font lacks the code point.
    virtual std::optional<GlyphMetrics> Glyph(FontId font, char32_t codePoint) const = 0;
    virtual std::optional<GlyphBitmap> Rasterize(FontId font, char32_t codePoint) const = 0;
    // Extra pen movement between the two (usually negative); 0 for fonts without kerning.
    virtual int Kerning(FontId font, char32_t left, char32_t right) const = 0;
};

} // namespace pv
