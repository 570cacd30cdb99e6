/*
 * Turns characters into rectangles on atlas pages in stages that build on one another. Resolve
 * picks a face or the box and yields a key, Lookup caches one entry for that key, and Metrics and
 * Kerning serve layout from it without drawing anything. Pixels are made only when Place needs a
 * glyph on a page where it is not yet present. PlaceIn merely reads what Place recorded, so it has
 * to come after Place.
 */
#include "engine/render/GlyphAtlas.h"

#include "engine/base/Log.h"
#include "engine/render/Font.h"
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace pv {
namespace {
constexpr Logger kLog{"GlyphAtlas"};

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// A hollow box a little narrower than a letter, so a missing character is visible but not loud.
GlyphMetrics BoxMetrics(int size) {
    // At size 20 this gives advance 12, left 2, width 9 and height 14; the lower bounds keep tiny
    // sizes from rounding down to nothing.
    GlyphMetrics m;
    m.advance = std::max(3, Round(size * 0.6));
    m.left = std::max(0, Round(size * 0.08));
    m.width = std::max(2, Round(size * 0.44));
    m.height = std::max(3, Round(size * 0.7));
    m.top = m.height;
    return m;
}

} // namespace

GlyphAtlas::GlyphAtlas(FontRasterizer& rasterizer, TextureAtlas& pages)
    : m_rasterizer(rasterizer), m_pages(pages) {}

// The rasterizer is held by reference and used here, so it must outlive this object.
GlyphAtlas::~GlyphAtlas() {
    for (auto& [key, id] : m_opened)
        if (id != 0) m_rasterizer.CloseFont(id);
}

FontId GlyphAtlas::Open(const std::string& path, int pixelSize) {
    const auto key = std::make_pair(path, pixelSize);
    auto it = m_opened.find(key);
    if (it != m_opened.end()) return it->second;
    const FontId id = pixelSize > 0 ? m_rasterizer.OpenFont(path, pixelSize) : 0;
    if (id == 0)
        kLog.Error("font '{}' could not be opened at {} px; its characters fall back", path, pixelSize);
    // A failed open is stored as 0 as well, so later calls return at the lookup above without a
    // retry or another log line.
    m_opened.emplace(key, id);
    return id;
}

GlyphKey GlyphAtlas::Resolve(const Font& font, int pixelSize, char32_t codePoint) {
    for (FontId face : font.Faces(pixelSize))
        if (face != 0 && m_rasterizer.HasGlyph(face, codePoint)) return {face, codePoint, 0};
    // Code point 0 lets all missing characters of one size share a single box entry.
    return {0, 0, pixelSize};
}

// The reference stays valid while other glyphs are added, since an unordered_map does not move its
// elements when it grows.
GlyphAtlas::Entry& GlyphAtlas::Lookup(const GlyphKey& key) {
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;
    Entry entry;
    if (key.face == 0) {
        entry.metrics = BoxMetrics(key.pixelSize);
    } else if (auto m = m_rasterizer.Glyph(key.face, key.codePoint)) {
        entry.metrics = *m;
    }
    return m_glyphs.emplace(key, entry).first->second;
}

GlyphMetrics GlyphAtlas::Metrics(const GlyphKey& key) {
    return Lookup(key).metrics;
}

int GlyphAtlas::Kerning(const GlyphKey& left, const GlyphKey& right) const {
    // Kerning pairs exist only within one face, so a box or a change to a fallback face gets none.
    if (left.face == 0 || left.face != right.face) return 0;
    return m_rasterizer.Kerning(left.face, left.codePoint, right.codePoint);
}

bool GlyphAtlas::Rasterize(const GlyphKey& key, Entry& entry, std::vector<std::uint8_t>& rgba) {
    GlyphMetrics m = entry.metrics;
    std::vector<std::uint8_t> coverage;
    if (key.face == 0) {
        coverage.assign(static_cast<std::size_t>(m.width * m.height), 0);
        // The outline is one pixel thick below size 32 and two from there to 47.
        const int line = std::max(1, key.pixelSize / 16);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (x < line || y < line || x >= m.width - line || y >= m.height - line)
                    coverage[static_cast<std::size_t>(y * m.width + x)] = 255;
    } else {
        auto bitmap = m_rasterizer.Rasterize(key.face, key.codePoint);
        if (!bitmap || bitmap->metrics.width <= 0 || bitmap->metrics.height <= 0 ||
            bitmap->coverage.size() < static_cast<std::size_t>(bitmap->metrics.width) *
                                          static_cast<std::size_t>(bitmap->metrics.height)) {
            kLog.Debug("glyph U+{:04X} of font {} has no usable bitmap",
                       static_cast<std::uint32_t>(key.codePoint), key.face);
            // A zero size makes Place pass over this glyph from now on, so the failed rasterising
            // is not repeated.
            entry.metrics.width = entry.metrics.height = 0;
            return false;
        }
        // The bitmap is what gets drawn; its own placement wins over the metrics asked for earlier.
        m = bitmap->metrics;
        // The advance stays as first reported, so text already laid out with it keeps its spacing.
        m.advance = entry.metrics.advance;
        entry.metrics = m;
        entry.bitmapMetrics = true;
        coverage = std::move(bitmap->coverage);
    }
    // Everything starts at 255 and only each fourth byte is replaced: coverage 0, 128 becomes 255
    // 255 255 0, 255 255 255 128.
    rgba.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height) * 4u, 255);
    for (std::size_t i = 0; i < static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height); ++i)
        rgba[i * 4 + 3] = coverage[i];
    return true;
}

int GlyphAtlas::Place(const std::vector<GlyphKey>& keys) {
    std::vector<GlyphKey> needed;
    std::unordered_set<GlyphKey, KeyHash> seen;
    for (const GlyphKey& k : keys) {
        const Entry& e = Lookup(k);
        // Blank glyphs such as spaces need no room, and repeated characters are kept once.
        if (e.metrics.width > 0 && e.metrics.height > 0 && seen.insert(k).second) needed.push_back(k);
    }
    if (needed.empty()) return -1;
    std::vector<std::uint8_t> rgba;
    // Fills `page` with whatever is missing there; true when everything is there afterwards.
    auto fill = [&](int page) {
        for (const GlyphKey& k : needed) {
            Entry& e = Lookup(k);
            if (std::any_of(e.places.begin(), e.places.end(),
                            [page](const auto& p) { return p.first == page; }))
                continue;
            // An earlier page's attempt in this same call may have zeroed the size.
            if (e.metrics.width <= 0 || e.metrics.height <= 0) continue; // no bitmap after all
            if (!Rasterize(k, e, rgba)) continue;
            // The size is read after Rasterize, which may have replaced it, so it matches the
            // pixels in rgba.
            auto place = m_pages.InsertInPage(page, e.metrics.width, e.metrics.height, rgba.data(), false);
            // Glyphs placed before this point keep their place: if page 0 takes three of five and
            // page 1 takes all five, those three have two places.
            if (!place) return false;
            e.places.emplace_back(page, place->rect);
        }
        return true;
    };
    for (int page = 0; page < m_pages.PageCount(); ++page)
        if (fill(page)) return page;
    const int fresh = m_pages.AddPage();
    // The page is returned even when it overflows; PlaceIn then answers false for the glyphs left
    // out.
    if (!fill(fresh))
        kLog.Error("a text needs more glyphs than one {0}x{0} page holds; some are left out", PageSize());
    return fresh;
}

bool GlyphAtlas::PlaceIn(const GlyphKey& key, int page, PixelRect& rect) const {
    auto it = m_glyphs.find(key);
    if (it == m_glyphs.end()) return false;
    for (const auto& [p, r] : it->second.places)
        if (p == page) {
            rect = r;
            return true;
        }
    return false;
}

TextureId GlyphAtlas::PageTexture(int page) const {
    return m_pages.PageTexture(page);
}
int GlyphAtlas::PageSize() const {
    return m_pages.PageSize();
}

} // namespace pv
