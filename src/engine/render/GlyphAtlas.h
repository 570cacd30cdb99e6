#pragma once
// Rasterised glyphs packed into texture atlas pages, per font file and pixel size, for the engine's
// own text layout. Glyphs come from a FontRasterizer; a character that no face of a font has is drawn
// as a box. Coverage is stored as white with the coverage in alpha, so glyphs tint by vertex colour
// and can share pages with sprites.
//
//     GlyphAtlas glyphs(rasterizer, textureAtlas);
//     auto font = Font::Create(glyphs, "Main", {"latin.ttf", "cjk.otf"});
//     // Text components do the rest.
//
// A text is drawn with one texture: Place puts every glyph a text needs into one page, copying a
// glyph into a second page when the first one is full. The atlas closes the fonts it opened.

#include "platform/FontRasterizer.h"
#include "platform/Renderer.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace pv {

class Font;
class TextureAtlas;

// One character resolved to a face (or the box) at a pixel size.
struct GlyphKey {
    FontId face = 0; // 0: the box for missing characters
    char32_t codePoint = 0;
    int pixelSize = 0; // used by the box only
    constexpr bool operator==(const GlyphKey&) const = default;
};

class GlyphAtlas {
public:
    GlyphAtlas(FontRasterizer& rasterizer, TextureAtlas& pages);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    FontRasterizer& Rasterizer() const { return m_rasterizer; }
    TextureAtlas& Pages() const { return m_pages; }

    // Opens a font file at a size once and keeps it; 0 (logged once) when it cannot be opened.
    FontId Open(const std::string& path, int pixelSize);

    // The first face of `font` that has the code point, or the box.
    GlyphKey Resolve(const Font& font, int pixelSize, char32_t codePoint);
    // Metrics of a resolved glyph (the box has made-up ones).
    GlyphMetrics Metrics(const GlyphKey& key);
    int Kerning(const GlyphKey& left, const GlyphKey& right) const;

    // Gives every glyph with pixels in `keys` a place in one page and answers that page, or -1 when
    // no glyph needs one. Glyphs that fit nowhere (a text larger than a page) are left without.
    int Place(const std::vector<GlyphKey>& keys);
    // A placed glyph's pixel rectangle in `page`; false when it has none there.
    bool PlaceIn(const GlyphKey& key, int page, PixelRect& rect) const;
    TextureId PageTexture(int page) const;
    int PageSize() const;

private:
    struct KeyHash {
        std::size_t operator()(const GlyphKey& k) const {
            return std::hash<std::uint64_t>{}((std::uint64_t{k.face} << 32) ^ std::uint64_t{k.codePoint} ^
                                              (std::uint64_t(k.pixelSize) << 21));
        }
    };
    struct Entry {
        GlyphMetrics metrics;
        bool bitmapMetrics = false; // metrics taken from a rasterised bitmap
        std::vector<std::pair<int, PixelRect>> places;
    };
    Entry& Lookup(const GlyphKey& key);
    bool Rasterize(const GlyphKey& key, Entry& entry, std::vector<std::uint8_t>& rgba);

    FontRasterizer& m_rasterizer;
    TextureAtlas& m_pages;
    std::map<std::pair<std::string, int>, FontId> m_opened;
    std::unordered_map<GlyphKey, Entry, KeyHash> m_glyphs;
};

} // namespace pv
