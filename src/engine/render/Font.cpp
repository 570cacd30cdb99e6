/*
 * Opens a font's files in the glyph atlas on demand, once per pixel size, and answers line metrics
 * from the first face that has them.
 */
#include "engine/render/Font.h"

#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace pv {

Font::Font(GlyphAtlas& atlas, std::string name, std::vector<std::string> files)
    : m_atlas(atlas), m_name(std::move(name)), m_files(std::move(files)) {}

std::shared_ptr<Font> Font::Create(GlyphAtlas& atlas, std::string name, std::vector<std::string> files) {
    return std::make_shared<Font>(atlas, std::move(name), std::move(files));
}

const std::vector<FontId>& Font::Faces(int pixelSize) const {
    auto it = m_faces.find(pixelSize);
    if (it != m_faces.end()) return it->second;
    std::vector<FontId> faces;
    faces.reserve(m_files.size());
    for (const auto& file : m_files)
        faces.push_back(m_atlas.Open(file, pixelSize));
    return m_faces.emplace(pixelSize, std::move(faces)).first->second;
}

FontMetrics Font::Metrics(int pixelSize) const {
    for (FontId face : Faces(pixelSize))
        if (face != 0)
            if (auto m = m_atlas.Rasterizer().Metrics(face)) return *m;
    // Estimates for when no face gives metrics: size 20 yields 16, 4 and 24. Descent stays at
    // least 1, even at size 1, where the ascent rounds to 1.
    const int ascent = static_cast<int>(std::lround(pixelSize * 0.8));
    const int descent = std::max(1, pixelSize - ascent);
    return {ascent, descent, static_cast<int>(std::lround(pixelSize * 1.2))};
}

} // namespace pv
