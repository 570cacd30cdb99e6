#pragma once
// Lays out a string in a rectangle from glyph metrics: line breaks, word wrapping (CJK may break
// between any two characters), alignment, line spacing and rich-text colour spans. The result has
// one quad per visible glyph, in text order, and a map from each character of the source text to its
// quad, so code can find where a character is drawn.
//
//     TextSettings s;
//     s.font = font; s.fontSize = 48; s.alignment = TextAnchor::MiddleCenter;
//     TextLayout layout = TextLayout::Build(s, "Level <color=#FEC536>12</color>", rect);
//     int q = layout.charToQuad[6];        // the quad of '1' (characters count code points, tags too)
//
// Rich text: <color=#RRGGBB>...</color> and <color=#RRGGBBAA>...</color>, nested spans use the
// innermost colour; a tag without its partner is drawn as text. A span gives its characters its own
// red, green and blue; their alpha is the span's alpha times the text colour's, so fades still work.
// Spaces, line breaks and tags have no quad; a character no face has draws a box.

#include "engine/base/Math.h"
#include "platform/Renderer.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace pv {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    std::shared_ptr<Font> font;
    int fontSize = 32; // canvas units; glyphs are rasterised at this many pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    bool richText = true;
    bool operator==(const TextSettings&) const = default;
};

struct GlyphQuad {
    Rect rect;         // layout space (the rect's space), y up
    Vec2 uvMin, uvMax; // top-left and bottom-right texture coordinates
    bool hasSpanColor = false;
    Color spanColor;
    std::size_t charIndex = 0; // code point index in the source text
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<int> charToQuad; // per source code point; -1 when it has no quad
    TextureId texture = 0;
    int lineCount = 0;
    float preferredWidth = 0;  // the widest line without wrapping
    float preferredHeight = 0; // the height of every line when wrapped to the rect's width

    static TextLayout Build(const TextSettings& settings, std::string_view text, Rect rect);
};

} // namespace pv
