/*
 * Turns a string and its settings into coloured glyph quads, on demand. Setters store their value
 * and call Changed, which marks the cached layout and the mesh stale; the layout itself waits
 * until Layout is next called. QuadOfChar and OnPopulateMesh both go through Layout, so character
 * lookups and drawn quads come from the same build.
 */
#include "engine/ui/Text.h"

#include "engine/base/Log.h"
#include "engine/render/Font.h"

#include <algorithm>

namespace pv {
namespace {
constexpr Logger kLog{"Text"};
} // namespace

void Text::Changed() {
    m_layoutDirty = true;
    SetVerticesDirty();
}

void Text::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    Changed();
}

void Text::SetFont(std::shared_ptr<Font> font) {
    m_settings.font = std::move(font);
    Changed();
}

void Text::SetFontSize(int size) {
    m_settings.fontSize = std::max(1, size);
    Changed();
}

void Text::SetAlignment(TextAnchor anchor) {
    m_settings.alignment = anchor;
    Changed();
}

void Text::SetLineSpacing(float spacing) {
    // NaN is the one value unequal to itself, so it becomes 1; zero and negative spacing pass
    // through.
    m_settings.lineSpacing = spacing == spacing ? spacing : 1.0f;
    Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
    m_settings.horizontalOverflow = mode;
    Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
    m_settings.verticalOverflow = mode;
    Changed();
}

void Text::SetRichText(bool on) {
    m_settings.richText = on;
    Changed();
}

const TextLayout& Text::Layout() {
    const Rect rect = GetNode() ? GetNode()->LocalRect() : Rect{};
    // The rect is compared on each call because no setter here reports a resized node.
    if (!m_layoutDirty && rect == m_layoutRect) return m_layout;
    if (!m_settings.font && !m_text.empty() && !m_warnedNoFont) {
        m_warnedNoFont = true;
        kLog.Debug("'{}' has no font; nothing is drawn", GetNode() ? GetNode()->Name() : std::string{});
    }
    // Overwrites the object that earlier callers hold by reference, so quad indices must be looked
    // up again afterwards.
    m_layout = TextLayout::Build(m_settings, m_text, rect);
    m_layoutRect = rect;
    m_layoutDirty = false;
    return m_layout;
}

int Text::QuadOfChar(std::size_t charIndex) {
    const TextLayout& layout = Layout();
    return charIndex < layout.charToQuad.size() ? layout.charToQuad[charIndex] : -1;
}

void Text::OnPopulateMesh(Mesh& mesh) {
    const TextLayout& layout = Layout();
    const Color base = GetColor();
    const Rgba8 plain = ToRgba8(base);
    mesh.vertices.reserve(layout.quads.size() * 4);
    mesh.indices.reserve(layout.quads.size() * 6);
    for (const GlyphQuad& q : layout.quads) {
        Rgba8 c = plain;
        if (q.hasSpanColor)
            c = ToRgba8({q.spanColor.r, q.spanColor.g, q.spanColor.b, q.spanColor.a * base.a});
        const Rect& r = q.rect;
        mesh.AddQuad({{r.x, r.y + r.height}, c, q.uvMin},
                     {{r.x + r.width, r.y + r.height}, c, {q.uvMax.x, q.uvMin.y}},
                     {{r.x + r.width, r.y}, c, q.uvMax}, {{r.x, r.y}, c, {q.uvMin.x, q.uvMax.y}});
    }
}

} // namespace pv
