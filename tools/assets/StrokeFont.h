#pragma once
// The tile numbers' own lettering: a rounded, heavy stroke font for the digits and "K", drawn from
// centre lines (segments, arcs and rings) so one distance field gives the letter, its outline and its
// shadow at any size. Glyphs are designed on a cap height of 1 with y upwards; a laid-out label lives
// in picture pixels with y downwards.
//
//     StrokeLabel label("8192", {120, 124}, 176, 96);   // centred, at most 176 x 96 pixels of ink
//     float d = label.Distance(p);                      // < 0 inside the letters
//     float o = d - label.Outline();                    // < 0 inside the outline

#include "engine/base/Math.h"

#include <string_view>
#include <vector>

namespace pv::assets {

struct FontStroke {
    enum class Kind { Line, Arc, Ring, Stadium };
    Kind kind = Kind::Line;
    Vec2 a;           // Line: start; Arc, Ring: centre; Stadium: centre
    Vec2 b;           // Line: end; Stadium: half size of the centre line's box
    float radius = 0; // Arc, Ring, Stadium
    float from = 0;   // Arc: start angle, degrees, counter-clockwise
    float to = 0;     // Arc: end angle
};

struct FontGlyph {
    char code = 0;
    float width = 0; // of the centre lines
    std::vector<FontStroke> strokes;
};

class StrokeFont {
public:
    // Thickness of a stroke and of its outline, in cap heights.
    static constexpr float kWeight = 0.23f;
    static constexpr float kOutline = 0.085f;
    static constexpr float kTracking = 0.035f;

    // The glyph for a character, or null for one the font does not draw.
    static const FontGlyph* Find(char code);
    // Ink width of a line of text at cap height 1, outline included.
    static float InkWidth(std::string_view text);
};

class StrokeLabel {
public:
    // Lays `text` out centred on `centre`, as large as fits in maxWidth x maxHeight pixels of ink
    // (outline included). Characters the font lacks are skipped.
    StrokeLabel(std::string_view text, Vec2 centre, float maxWidth, float maxHeight);

    // Signed distance to the letters' ink (the strokes at full weight, no outline), in pixels.
    float Distance(Vec2 p) const;
    // Outline thickness in pixels; Distance(p) - Outline() is the outlined shape.
    float Outline() const { return m_outline; }
    float CapHeight() const { return m_scale; }
    // The ink box, outline included.
    Vec2 Min() const { return m_min; }
    Vec2 Max() const { return m_max; }

private:
    struct Placed {
        FontStroke stroke; // in pixels
        Vec2 min, max;     // the stroke's centre line bounds
        Vec2 turn;         // arcs: cos and sin of the turn that centres the arc on +y
        Vec2 aperture;     // arcs: sin and cos of half the arc's angle
    };
    struct Glyph {
        std::size_t first = 0, last = 0; // its strokes in m_strokes
        Vec2 min, max;                   // their centre lines' bounds
    };
    float m_scale = 1;
    float m_halfWeight = 0;
    float m_outline = 0;
    Vec2 m_min, m_max;
    std::vector<Placed> m_strokes;
    std::vector<Glyph> m_glyphs;
};

} // namespace pv::assets
