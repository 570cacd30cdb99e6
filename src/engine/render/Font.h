#pragma once
// A typeface for interface text: one or more font files tried in order for every character, so a
// Latin face can fall back to a Chinese one. Sizes are opened on demand through the glyph atlas.
//
//     GlyphAtlas glyphs(rasterizer, atlas);
//     auto font = Font::Create(glyphs, "Main", {"Fonts/latin.ttf", "Fonts/cjk.otf"});
//     text->SetFont(font);
//
// The glyph atlas must outlive its fonts.

#include "platform/FontRasterizer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pv {

class GlyphAtlas;

class Font {
public:
    static std::shared_ptr<Font> Create(GlyphAtlas& atlas, std::string name, std::vector<std::string> files);

    const std::string& Name() const { return m_name; }
    GlyphAtlas& Atlas() const { return m_atlas; }
    const std::vector<std::string>& Files() const { return m_files; }

    // The rasterizer's fonts for every file at `pixelSize`, in fallback order; 0 for a file that
    // could not be opened.
    const std::vector<FontId>& Faces(int pixelSize) const;
    // Line metrics of the first face that opens at `pixelSize`; made up from the size when none does,
    // so text without a usable face still has a shape.
    FontMetrics Metrics(int pixelSize) const;

    Font(GlyphAtlas& atlas, std::string name, std::vector<std::string> files);

private:
    GlyphAtlas& m_atlas;
    std::string m_name;
    std::vector<std::string> m_files;
    mutable std::map<int, std::vector<FontId>> m_faces;
};

} // namespace pv
