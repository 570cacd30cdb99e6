/*
 * Paints reward pictures and interface pictures from signed distance shapes, coloured from a
 * UiRecipe. Builder functions work out their colours once and return a Shader that captures them
 * by value; Render calls it for the sample points of a canvas, with a fresh Paint each time.
 * Within a shader the order of Over calls is the stacking order, back to front. Entries lists the
 * interface pictures with their sizes and slice borders, and the lookups by name and the slice
 * JSON are derived from it. Coordinates are picture units with y pointing down, so sizes and
 * shapes must be changed together.
 */
#include "assets/IconPainter.h"

#include "assets/ColorRamp.h"
#include "assets/Sdf.h"
#include "assets/WheelPainter.h"

#include <nlohmann/json.hpp>

#include <array>

namespace pv::assets {
namespace {

using namespace sdf;
using Shader = std::function<void(Paint&, Vec2, float)>;

const Color kCreamTop = Color::Rgba8(255, 252, 246);
const Color kCreamBottom = Color::Rgba8(242, 226, 214);
const Color kShadow = Color::Rgba8(40, 16, 48);

// Lengths are in picture units. The outline grows outwards from the shape, and a zero
// outlineWidth, shadowAlpha or gloss makes Sticker skip that layer.
struct Style {
    Color top, bottom, outline;
    float outlineWidth = 6;
    float shadowAlpha = 0.32f;
    float shadowDrop = 5;
    float shadowBlur = 6;
    float gloss = 0.28f;
};

// One shape as a sticker: soft shadow, outline, gradient face from y0 to y1, gloss on its upper part.
template <class Shape>
void Sticker(Paint& out, Vec2 p, float px, Shape&& shape, const Style& s, float y0, float y1) {
    if (s.shadowAlpha > 0) {
        // The sample is moved up by shadowDrop, which moves the shadow down. Taking off
        // outlineWidth makes the shadow as large as the outlined shape, not just the face.
        const float ds = shape(p - Vec2{0, s.shadowDrop}) - s.outlineWidth;
        out.Over(WithAlpha(kShadow, s.shadowAlpha), 1.0f - Smoothstep(-s.shadowBlur, s.shadowBlur, ds));
    }
    const float d = shape(p);
    // The outline is laid down as a whole enlarged silhouette and the face then covers its middle,
    // so a translucent face lets the outline colour show through.
    if (s.outlineWidth > 0) out.Over(s.outline, Coverage(d - s.outlineWidth, px));
    // y0 and y1 must differ, as their distance is the divisor. Samples above y0 or below y1 take
    // the end colours.
    const float down = Clamp01((p.y - y0) / (y1 - y0));
    out.Over(Mix(s.top, s.bottom, down), Coverage(d, px));
    if (s.gloss > 0) {
        // Full at y0 and gone 55% of the way down: at down = 0.275 it is 0.5, so a gloss of 0.28
        // gives an alpha of 0.14.
        const float upper = Clamp01((0.55f - down) / 0.55f);
        out.Over(Color{1, 1, 1, s.gloss * upper}, Coverage(d + 4.0f, px * 3.0f));
    }
}

Style FaceStyle(Color face, Color outline, float outlineWidth = 6) {
    Style s;
    s.top = Tone(face, 0.18f);
    s.bottom = Tone(face, -0.12f);
    s.outline = outline;
    s.outlineWidth = outlineWidth;
    return s;
}
// Saturating first makes up for the colour that Tone takes away. At the default amount Tone scales
// a and b by 0.875, and 1.2 * 0.875 = 1.05, so the edge has half the lightness but about the same
// colourfulness as the face.
Color DarkEdge(Color face, float amount = -0.5f) {
    return Tone(Saturate(face, 1.2f), amount);
}

Style GlyphStyle(Color ink) {
    Style s;
    s.top = kCreamTop;
    s.bottom = kCreamBottom;
    s.outline = ink;
    s.gloss = 0;
    return s;
}

Color ButtonColour(const UiRecipe& ui, const char* name, Color fallback) {
    const auto it = ui.buttons.find(name);
    return it == ui.buttons.end() ? fallback : it->second;
}

// An arrowhead: tip at `tip`, pointing along unit `dir`, `length` long and `width` wide.
float Arrowhead(Vec2 p, Vec2 tip, Vec2 dir, float length, float width) {
    // n is dir turned by a quarter, so the base corners lie half a width to each side of back. dir
    // must have length 1, otherwise both length and width are scaled by it.
    const Vec2 n{-dir.y, dir.x};
    const Vec2 back = tip - dir * length;
    const std::array<Vec2, 3> tri = {tip, back + n * (width * 0.5f), back - n * (width * 0.5f)};
    return Polygon(p, tri);
}

// Takes degrees, while Arc takes radians. As y points down, 90 degrees is straight down and
// growing angles turn clockwise.
Vec2 Polar(float radius, float degrees) {
    const float a = degrees * kPi / 180.0f;
    return {radius * std::cos(a), radius * std::sin(a)};
}

// ---- reward pictures, 256 x 256 ----

Shader Undo(const UiRecipe& ui) {
    const Style s = FaceStyle(ButtonColour(ui, "blue", Color::Rgba8(74, 163, 240)), ui.ink, 7);
    return [s](Paint& out, Vec2 p, float px) {
        const auto shape = [](Vec2 q) {
            // The arc starts at -pi, which is the point (78, 142), and runs over the top to the
            // lower right. Taking 20 off the distance turns the thin curve into a stroke 40 wide.
            const float arc = Arc(q - Vec2{140, 142}, 62, -kPi, 50.0f * kPi / 180.0f) - 20.0f;
            const float head = Arrowhead(q, {78, 208}, {0, 1}, 58, 88) - 5.0f;
            return std::min(arc, head);
        };
        Sticker(out, p, px, shape, s, 70, 220);
    };
}

// The layers are stacked halo, rays, metal base, groove, bulb, filament, reflection. The bulb
// comes after the base so that its neck, ending at y = 180, covers the top of the base at 176.
Shader Hint(const UiRecipe& ui) {
    Style ray = FaceStyle(ui.gold, ui.ink, 4);
    ray.shadowAlpha = 0;
    ray.gloss = 0;
    Style metal;
    metal.top = Color::Rgba8(214, 220, 232);
    metal.bottom = Color::Rgba8(140, 150, 172);
    metal.outline = ui.ink;
    metal.gloss = 0;
    Style glass = FaceStyle(Color::Rgba8(255, 214, 60), ui.ink, 7);
    glass.top = Color::Rgba8(255, 248, 178);
    glass.gloss = 0;
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{128, 112};
        // A warm halo and rays behind the bulb.
        const float halo = Clamp01(1.0f - Length(p - c) / 124.0f);
        out.Over(Color{1.0f, 0.86f, 0.35f, 0.45f}, halo * halo);
        const auto rays = [&](Vec2 q) {
            float d = 1e9f;
            for (int i = 0; i < 7; ++i) {
                // Angles run from -180 to 0 in steps of 30, so the rays fan over the upper half
                // and leave the side of the base free.
                const float a = -180.0f + 30.0f * static_cast<float>(i);
                d = std::min(d, Segment(q - c, Polar(86, a), Polar(102, a)) - 6.0f);
            }
            return d;
        };
        Sticker(out, p, px, rays, ray, 0, 256);
        const auto base = [](Vec2 q) {
            return std::min(Box(q - Vec2{128, 194}, {28, 18}, 8), Box(q - Vec2{128, 218}, {15, 8}, 6));
        };
        Sticker(out, p, px, base, metal, 176, 226);
        // A groove 4 units high across the base, multiplied by a box 2 units smaller than the base
        // so that it stops short of the outline.
        out.Over(Color{0.3f, 0.3f, 0.4f, 0.5f}, Coverage(std::fabs(p.y - 194.0f) - 2.0f, px) *
                                                    Coverage(Box(p - Vec2{128, 194}, {26, 16}, 8), px));
        const auto bulb = [c](Vec2 q) {
            const std::array<Vec2, 4> neck = {{{96, 148}, {160, 148}, {152, 180}, {104, 180}}};
            // The smooth union rounds the corner where the globe runs into the neck; a plain
            // minimum would leave a crease there.
            return SmoothMin(Circle(q - c, 64), Polygon(q, neck), 16);
        };
        Sticker(out, p, px, bulb, glass, 48, 180);
        // The filament, and a bright reflection on the glass.
        const float inside = Coverage(bulb(p) + 6.0f, px);
        const std::array<Vec2, 5> zig = {{{108, 132}, {118, 112}, {128, 132}, {138, 112}, {148, 132}}};
        float f = 1e9f;
        for (std::size_t i = 0; i + 1 < zig.size(); ++i)
            f = std::min(f, Segment(p, zig[i], zig[i + 1]));
        f = std::min({f, Segment(p, {108, 132}, {112, 176}), Segment(p, {148, 132}, {144, 176})});
        // The two wires run down to y = 176. Multiplying by inside, which is measured 6 units
        // within the glass, trims them before they reach the bulb's edge.
        out.Over(Color::Rgba8(255, 150, 40), Coverage(f - 3.5f, px) * inside);
        out.Over(Color{1, 1, 1, 0.8f}, Coverage(Ellipse(Rotate(p - Vec2{98, 88}, 0.6f), {13, 22}), px));
    };
}

Shader Shuffle(const UiRecipe& ui) {
    const Style lower = FaceStyle(ButtonColour(ui, "green", Color::Rgba8(92, 196, 106)), ui.ink, 7);
    const Style upper = FaceStyle(ButtonColour(ui, "orange", Color::Rgba8(255, 154, 60)), ui.ink, 7);
    return [=](Paint& out, Vec2 p, float px) {
        const auto arrow = [](float from, float to) {
            return [=](Vec2 q) {
                const Vec2 c{128, 130};
                const float a = Arc(q - c, 68, from * kPi / 180.0f, to * kPi / 180.0f) - 18.0f;
                const Vec2 end = c + Polar(68, to);
                // The tangent at the arc's end: for to = 150 it points at 240 degrees, or (-0.5,
                // -0.87), up and to the left. The tip lies 40 units ahead along it and the head is
                // 52 long, so its base reaches 12 units back over the stroke.
                const Vec2 dir = Polar(1, to + 90.0f);
                return std::min(a, Arrowhead(q, end + dir * 40.0f, dir, 52, 84) - 4.0f);
            };
        };
        Sticker(out, p, px, arrow(20, 150), lower, 120, 220);
        Sticker(out, p, px, arrow(-160, -30), upper, 40, 140);
    };
}

Shader Coin(const UiRecipe& ui) {
    const Color gold = ui.gold;
    Style rim = FaceStyle(gold, DarkEdge(gold, -0.62f));
    rim.top = Tone(gold, 0.3f);
    rim.bottom = Tone(gold, -0.25f);
    const Color step = Tone(gold, -0.35f), faceTop = Tone(gold, -0.08f), faceBottom = Tone(gold, 0.12f);
    const Color starEdge = Tone(Saturate(gold, 1.2f), -0.45f), starTop = Color::Rgba8(255, 250, 214),
                starBottom = Tone(gold, 0.3f);
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{128, 124};
        const Vec2 q = p - c;
        Sticker(
            out, p, px, [c](Vec2 s) { return Circle(s - c, 102); }, rim, 22, 226);
        // The face sits a step below the rim: dark on its upper edge, lit on its lower.
        out.Over(step, Coverage(Circle(q, 80), px));
        // The face has a radius of 78 and sits 3 lower than the step circle of 80, so 5 units of
        // the dark step remain at the top and none at the bottom.
        out.Over(Mix(faceTop, faceBottom, Clamp01((q.y + 80) / 160)),
                 Coverage(Circle(q - Vec2{0, 3}, 78), px));
        // A raised star with a crisp edge.
        const float star = Star(Vec2{q.x, -q.y - 2}, 50, 5, 2.6f) - 3.0f;
        // The star's soft shadow. The offset of +3 against -2 on the star itself puts it 5 units
        // lower, and it must be painted before the star's edge and face.
        out.Over(WithAlpha(starEdge, 0.5f),
                 1.0f - Smoothstep(-2.0f, 3.0f, Star(Vec2{q.x, -q.y + 3}, 50, 5, 2.6f) - 6.0f));
        out.Over(starEdge, Coverage(star - 3.5f, px));
        out.Over(Mix(starTop, starBottom, Clamp01((q.y + 50) / 100)), Coverage(star, px));
        // Gloss across the upper left and a twinkle on the rim.
        out.Over(Color{1, 1, 1, 0.28f},
                 Coverage(Circle(q, 96), px) * Coverage(-Circle(q - Vec2{30, 40}, 110), px * 4));
        out.Over(Color{1, 1, 1, 0.95f}, Coverage(Star(p - Vec2{184, 62}, 18, 4, 2.4f), px));
    };
}

// A wrapped present seen from the front: a box with a lid, a ribbon crossing both and a bow on top.
Shader GiftBox(const UiRecipe&, Color paper, Color ribbon) {
    Style box = FaceStyle(paper, DarkEdge(paper), 6);
    Style lid = FaceStyle(Tone(paper, 0.08f), DarkEdge(paper), 6);
    Style band = FaceStyle(ribbon, DarkEdge(ribbon, -0.45f), 4);
    band.shadowAlpha = 0;
    Style bow = FaceStyle(ribbon, DarkEdge(ribbon, -0.45f), 5);
    const Color spot = WithAlpha(Color::White(), 0.22f);
    return [=](Paint& out, Vec2 p, float px) {
        // Bow loops first, so the lid covers their feet.
        const auto loops = [](Vec2 q) {
            const float left = Ellipse(Rotate(q - Vec2{96, 62}, 0.5f), {36, 24});
            const float right = Ellipse(Rotate(q - Vec2{160, 62}, -0.5f), {36, 24});
            return std::min(left, right);
        };
        Sticker(out, p, px, loops, bow, 30, 92);
        Sticker(
            out, p, px,
            [](Vec2 q) {
                return Box(q - Vec2{128, 204}, {84, 88}, 14);
            },
            box, 116, 292);
        // A few light dots on the paper.
        for (const Vec2 c : {Vec2{72, 160}, Vec2{182, 176}, Vec2{92, 236}, Vec2{170, 248}})
            out.Over(spot,
                     Coverage(Circle(p - c, 9), px) * Coverage(Box(p - Vec2{128, 204}, {84, 88}, 14), px));
        Sticker(
            out, p, px,
            [](Vec2 q) {
                return Box(q - Vec2{128, 108}, {104, 30}, 12);
            },
            lid, 78, 138);
        Sticker(
            out, p, px,
            [](Vec2 q) {
                // The strips on box and lid are one shape, so the ribbon gets a single outline
                // with no line across it where the lid ends.
                return std::min(Box(q - Vec2{128, 206}, {18, 86}, 3), Box(q - Vec2{128, 108}, {18, 30}, 3));
            },
            band, 78, 292);
        Sticker(
            out, p, px,
            [](Vec2 q) {
                // The knot goes last because it covers the inner ends of the loops and the ribbon
                // where it meets the lid's top edge at y = 78.
                return Circle(q - Vec2{128, 74}, 20);
            },
            bow, 54, 94);
    };
}

// A heap of coins: the catalogue's coin face stacked three ways, for the daily gift's coin prize.
Shader CoinPile(const UiRecipe& ui) {
    const Shader coin = Coin(ui);
    return [coin](Paint& out, Vec2 p, float px) {
        struct Placed {
            Vec2 at;
            float scale;
        };
        // Back coins first, each a scaled copy of the 256-unit coin.
        static constexpr Placed kCoins[] = {{{11, 33}, 0.6f}, {{91, 33}, 0.6f}, {{46, 78}, 0.64f}};
        for (const Placed& c : kCoins) {
            // Maps the sample back into the coin's own 256-unit space. For the front coin, p =
            // (110, 142) gives (64, 64) / 0.64 = (100, 100).
            const Vec2 q = (p - c.at) * (1.0f / c.scale);
            // The coin with its outline and shadow reaches down to y = 124 + 102 + 6 + 5 + 6 =
            // 243, inside the square, so the skip saves work without cutting the picture.
            if (q.x < 0 || q.y < 0 || q.x > 256 || q.y > 256) continue;
            // The pixel size has to be scaled like the coordinates, or the edges of the small
            // coins would not match their size on the canvas.
            coin(out, q, px / c.scale);
        }
    };
}

// ---- interface pictures ----

// A face of `size` (lip and shadow included) at `offset` in the picture.
Shader Button(Color face, Vec2 size, float radius, Vec2 offset = {0, 0}) {
    const Color outline = DarkEdge(face), lip = Tone(face, -0.28f), top = Tone(face, 0.2f),
                bottom = Tone(face, -0.06f);
    return [=](Paint& out, Vec2 p, float px) {
        // The margins leave room for the layers below the face. At 320 x 136 the face spans y = 10
        // to 114, the lip reaches 123, the outline 126.5 and the shadow 132.
        const Vec2 centre = offset + Vec2{size.x * 0.5f, size.y * 0.5f - 6};
        const Vec2 half{size.x * 0.5f - 8, size.y * 0.5f - 16};
        const float lipDepth = 9;
        const auto whole = [&](Vec2 q) {
            // A second copy 9 units lower, joined to the first, makes the lip: the face painted
            // later covers the upper copy and leaves only that strip.
            return std::min(Box(q - centre, half, radius), Box(q - centre - Vec2{0, lipDepth}, half, radius));
        };
        out.Over(WithAlpha(kShadow, 0.3f), 1.0f - Smoothstep(-4.0f, 5.0f, whole(p - Vec2{0, 4})));
        out.Over(outline, Coverage(whole(p) - 3.5f, px));
        out.Over(lip, Coverage(whole(p), px));
        const float down = Clamp01((p.y - (centre.y - half.y)) / (2 * half.y));
        out.Over(Mix(top, bottom, down), Coverage(Box(p - centre, half, radius), px));
        // Gloss band on the upper half.
        const Vec2 glossHalf{half.x - radius * 0.45f, half.y * 0.32f};
        const float gloss = Box(p - Vec2{centre.x, centre.y - half.y * 0.5f}, glossHalf, glossHalf.y);
        out.Over(Color{1, 1, 1, 0.32f}, Coverage(gloss, px * 2));
    };
}

Shader Panel(const UiRecipe& ui, Vec2 size, float radius, float border) {
    const Color rimTop = Tone(ui.panelBorder, 0.1f), rimBottom = Tone(ui.panelBorder, -0.12f);
    const Color edge = Tone(ui.panelBorder, -0.4f), faceBottom = Tone(ui.panel, -0.04f), face = ui.panel;
    return [=](Paint& out, Vec2 p, float px) {
        // The face is moved up by 3 and kept smaller than the picture so that the shadow fits: at
        // 192 units it ends at 176 + 6 + 7 = 189.
        const Vec2 centre{size.x * 0.5f, size.y * 0.5f - 3};
        const Vec2 half{size.x * 0.5f - 10, size.y * 0.5f - 13};
        const float d = Box(p - centre, half, radius);
        out.Over(WithAlpha(kShadow, 0.3f),
                 1.0f - Smoothstep(-6.0f, 7.0f, Box(p - centre - Vec2{0, 6}, half, radius)));
        const float down = Clamp01((p.y - (centre.y - half.y)) / (2 * half.y));
        out.Over(Mix(rimTop, rimBottom, down), Coverage(d, px));
        out.Over(edge, Coverage(std::fabs(d) - 1.2f, px));
        // Adding border to the distance moves the same outline inwards, so the rim is equally wide
        // on each side.
        const float inner = d + border;
        out.Over(Mix(face, faceBottom, down), Coverage(inner, px));
        out.Over(Color{1, 1, 1, 0.6f},
                 Coverage(std::fabs(inner + 3.0f) - 1.0f, px) * Clamp01((centre.y - p.y) / half.y));
    };
}

Shader Ribbon(const UiRecipe& ui) {
    Style tail = FaceStyle(Tone(ui.accent, -0.18f), ui.ink, 4);
    tail.gloss = 0;
    const Style band = FaceStyle(ui.accent, ui.ink, 4);
    return [=](Paint& out, Vec2 p, float px) {
        // Swallow-tailed ends folded behind a wide band.
        const auto tails = [](Vec2 q) {
            // The fifth point, at x = 40, cuts the notch of the swallow tail. The inner side at x
            // = 96 lies 32 units under the band, which starts at 64, so no gap shows between them.
            const std::array<Vec2, 5> left = {{{12, 60}, {96, 60}, {96, 124}, {12, 124}, {40, 92}}};
            const std::array<Vec2, 5> right = {{{468, 60}, {384, 60}, {384, 124}, {468, 124}, {440, 92}}};
            return std::min(Polygon(q, left), Polygon(q, right)) - 2.0f;
        };
        Sticker(out, p, px, tails, tail, 60, 124);
        Sticker(
            out, p, px,
            [](Vec2 q) {
                return Box(q - Vec2{240, 66}, {176, 46}, 14);
            },
            band, 20, 112);
    };
}

float StarShape(Vec2 q) {
    const Vec2 s = q - Vec2{64, 66};
    return Star(Vec2{s.x, -s.y}, 50, 5, 2.7f) - 4.0f;
}

Shader StarIcon(const UiRecipe& ui, bool filled) {
    Style s;
    if (filled) {
        s = FaceStyle(ui.gold, DarkEdge(ui.gold, -0.55f), 5);
        s.top = Tone(ui.gold, 0.35f);
        s.gloss = 0.35f;
    } else {
        // The empty star is translucent, so what lies behind it shows, and so does some of the
        // white outline, which Sticker also paints under the face.
        s.top = WithAlpha(Tone(ui.ink, -0.2f), 0.45f);
        s.bottom = WithAlpha(ui.ink, 0.3f);
        s.outline = Color{1, 1, 1, 0.7f};
        s.outlineWidth = 4;
        s.shadowAlpha = 0;
        s.gloss = 0;
    }
    return [s](Paint& out, Vec2 p, float px) { Sticker(out, p, px, StarShape, s, 14, 116); };
}

// Also serves as the track of Toggle. The corner radius is half the height, so size.x must be at
// least size.y for the ends to be proper half circles.
Shader Pill(Vec2 size, Color top, Color bottom, Color edge, float edgeWidth, float gloss) {
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 centre = size * 0.5f;
        const Vec2 half = centre - Vec2{2, 2};
        const float d = Box(p - centre, half, half.y);
        if (edgeWidth > 0) out.Over(edge, Coverage(d, px));
        out.Over(Mix(top, bottom, Clamp01(p.y / size.y)), Coverage(d + edgeWidth, px));
        if (gloss > 0) {
            const Vec2 gh{half.x - half.y * 0.6f, half.y * 0.28f};
            out.Over(Color{1, 1, 1, gloss},
                     Coverage(Box(p - Vec2{centre.x, centre.y - half.y * 0.42f}, gh, gh.y), px * 2));
        }
    };
}

Shader TraySlot(const UiRecipe& ui) {
    const Color well = WithAlpha(ui.ink, 0.30f), inner = WithAlpha(Tone(ui.ink, -0.5f), 0.35f);
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{70, 70};
        // The slot's top edge is at y = 8. The inner shading uses the same box 5 units lower, so
        // it is full at the edge and gone at y = 21, where that lower box is 8 units deep.
        const float d = Box(p - c, {62, 62}, 24);
        out.Over(well, Coverage(d, px));
        // Sunk into the tray: shadow along the top inside, light along the bottom edge.
        out.Over(inner, Coverage(d, px) * Smoothstep(-8.0f, 0.0f, Box(p - c - Vec2{0, 5}, {62, 62}, 24)));
        out.Over(Color{1, 1, 1, 0.45f}, Coverage(std::fabs(d) - 1.2f, px) * Clamp01((p.y - c.y) / 40.0f));
    };
}

Shader TrayBack(const UiRecipe& ui) {
    const Color top = Tone(ui.accent, -0.1f), bottom = Tone(ui.accent, -0.3f);
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{100, 98};
        const float d = Box(p - c, {90, 88}, 44);
        out.Over(WithAlpha(kShadow, 0.25f),
                 1.0f - Smoothstep(-6.0f, 7.0f, Box(p - c - Vec2{0, 6}, {90, 88}, 44)));
        out.Over(Color{1, 1, 1, 0.85f}, Coverage(d, px));
        out.Over(Mix(top, bottom, Clamp01(p.y / 200.0f)), Coverage(d + 5.0f, px));
    };
}

// The how-to-play window's play mat: a pale lavender well with a light rim, shaded along its top
// inside like the tray, and a small four-point glint in each corner.
Shader TipsBoard(const UiRecipe& ui) {
    const Color rim = Tone(Mix(ui.panelBorder, ui.accent, 0.35f), 0.2f);
    const Color faceTop = Mix(ui.panel, ui.accent, 0.10f), faceBottom = Mix(ui.panel, ui.accent, 0.20f);
    const Color shade = WithAlpha(Tone(ui.accent, -0.4f), 0.22f), glint = Tone(ui.accent, 0.45f);
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{96, 96};
        const float d = Box(p - c, {92, 92}, 36);
        out.Over(rim, Coverage(d, px));
        const float inner = d + 5.0f;
        out.Over(Mix(faceTop, faceBottom, Clamp01(p.y / 192.0f)), Coverage(inner, px));
        // The box of 87 with radius 31 is the outer box of 92 and 36 taken in by the rim's 5
        // units, then moved down 7, so the shade gathers along the top inside the rim. These
        // numbers have to change together.
        out.Over(shade,
                 Coverage(inner, px) * Smoothstep(-10.0f, 0.0f, Box(p - c - Vec2{0, 7}, {87, 87}, 31)));
        out.Over(Color{1, 1, 1, 0.5f}, Coverage(std::fabs(d) - 1.0f, px) * Clamp01((p.y - c.y) / 60.0f));
        // The glints sit 30 units in from the sides and are 9 long, so they reach 39 at most. That
        // is within the slice borders of 60, which keeps them from being stretched.
        for (const Vec2 corner : {Vec2{30, 30}, Vec2{162, 30}, Vec2{30, 162}, Vec2{162, 162}})
            out.Over(glint, Coverage(Star(p - corner, 9, 4, 2.4f), px));
    };
}

// The demo's tray: a plum bar the size the window shows it at, with seven wells sunk where the
// demo puts its tiles (96 apart, centred on the bar).
Shader TipsTray(const UiRecipe& ui, Vec2 size) {
    const Color top = Tone(ui.accent, -0.12f), bottom = Tone(ui.accent, -0.34f);
    const Color well = WithAlpha(Tone(ui.ink, -0.2f), 0.45f), deep = WithAlpha(Tone(ui.ink, -0.6f), 0.35f);
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{size.x * 0.5f, size.y * 0.5f - 2};
        const Vec2 half{size.x * 0.5f - 6, size.y * 0.5f - 8};
        out.Over(WithAlpha(kShadow, 0.25f),
                 1.0f - Smoothstep(-5.0f, 6.0f, Box(p - c - Vec2{0, 5}, half, 44)));
        const float d = Box(p - c, half, 44);
        out.Over(Color{1, 1, 1, 0.85f}, Coverage(d, px));
        out.Over(Mix(top, bottom, Clamp01(p.y / size.y)), Coverage(d + 4.0f, px));
        for (int i = 0; i < 7; ++i) {
            // With a width of 740 the centres run from 370 - 288 = 82 to 658. Each well is 84
            // wide, which leaves 12 between neighbours.
            const Vec2 at{c.x + 96.0f * static_cast<float>(i - 3), c.y};
            const float w = Box(p - at, {42, 42}, 16);
            out.Over(well, Coverage(w, px));
            out.Over(deep, Coverage(w, px) * Smoothstep(-6.0f, 0.0f, Box(p - at - Vec2{0, 4}, {42, 42}, 16)));
            out.Over(Color{1, 1, 1, 0.35f},
                     Coverage(std::fabs(w) - 1.0f, px) * Clamp01((p.y - at.y) / 30.0f));
        }
    };
}

Shader Hand(const UiRecipe& ui) {
    Style white = GlyphStyle(ui.ink);
    white.top = Color::White();
    white.bottom = Color::Rgba8(236, 226, 244);
    white.shadowAlpha = 0.35f;
    Style sleeve = FaceStyle(ui.accent, ui.ink, 5);
    sleeve.shadowAlpha = 0;
    const Color crease = WithAlpha(ui.ink, 0.6f);
    return [=](Paint& out, Vec2 p, float px) {
        // The hand is drawn upright around its own origin and turned here. Glove, creases and
        // sleeve must share this frame to stay together, while the gradient limits passed to
        // Sticker remain picture heights.
        const auto local = [](Vec2 q) { return Rotate(q - Vec2{104, 100}, 0.38f); };
        const auto glove = [&](Vec2 q) {
            const Vec2 s = local(q);
            float d = Box(s - Vec2{6, 34}, {36, 32}, 20);
            // The index finger and thumb flow into the palm through a smooth union; the curled
            // fingers use a plain minimum and keep clear bumps.
            d = SmoothMin(d, Segment(s, {-16, 10}, {-16, -70}) - 14.0f, 6);
            d = SmoothMin(d, Segment(s, {-34, 40}, {-52, 8}) - 12.0f, 6);
            d = std::min(
                {d, Circle(s - Vec2{6, 4}, 14), Circle(s - Vec2{27, 8}, 13), Circle(s - Vec2{44, 16}, 11)});
            return d;
        };
        Sticker(out, p, px, glove, white, 30, 170);
        // Knuckle creases on the curled fingers.
        const Vec2 s = local(p);
        out.Over(
            crease,
            Coverage(std::min(Segment(s, {16, -2}, {16, 14}), Segment(s, {36, 4}, {36, 18})) - 2.0f, px));
        Sticker(
            out, p, px,
            [&](Vec2 q) {
                return Box(local(q) - Vec2{8, 76}, {32, 11}, 5);
            },
            sleeve, 150, 190);
    };
}

Shader Close(const UiRecipe& ui) {
    const Color red = ButtonColour(ui, "red", Color::Rgba8(240, 90, 94));
    const Style disc = FaceStyle(red, DarkEdge(red), 4);
    Style x = GlyphStyle(Tone(red, -0.5f));
    x.outlineWidth = 0;
    x.shadowAlpha = 0.3f;
    x.shadowDrop = 3;
    x.shadowBlur = 2;
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{56, 54};
        Sticker(
            out, p, px, [c](Vec2 q) { return Circle(q - c, 44); }, disc, 10, 98);
        const auto cross = [c](Vec2 q) {
            // Turning the sample by 45 degrees lets a plain plus made of two boxes stand as the
            // cross.
            const Vec2 r = Rotate(q - c, kPi / 4);
            return std::min(Box(r, {22, 6}, 6), Box(r, {6, 22}, 6));
        };
        Sticker(out, p, px, cross, x, 30, 80);
    };
}

// Three green banknotes fanned out behind a gold coin: the cash window's picture.
Shader CashStack(const UiRecipe& ui) {
    const Color green = ButtonColour(ui, "green", Color::Rgba8(92, 196, 106));
    const Style note = FaceStyle(green, DarkEdge(green), 5);
    const Style oval = FaceStyle(Tone(green, 0.35f), DarkEdge(green), 3);
    const Style coin = FaceStyle(ui.gold, DarkEdge(ui.gold), 5);
    const Style rim = FaceStyle(Tone(ui.gold, 0.3f), DarkEdge(ui.gold), 3);
    return [=](Paint& out, Vec2 p, float px) {
        for (int i = 0; i < 3; ++i) {
            // The notes shift by (10, 18) and their turn goes from 0.28 to 0.08 to -0.12, which
            // makes the fan. Each oval is painted right after its note so that the next note
            // covers it.
            const Vec2 c{120.0f + 10.0f * static_cast<float>(i), 110.0f + 18.0f * static_cast<float>(i)};
            const float turn = 0.28f - 0.2f * static_cast<float>(i);
            Sticker(
                out, p, px,
                [c, turn](Vec2 q) {
                    return Box(Rotate(q - c, turn), {92, 50}, 10);
                },
                note, 10, 98);
            Sticker(
                out, p, px,
                [c, turn](Vec2 q) {
                    return Ellipse(Rotate(q - c, turn), {34, 24});
                },
                oval, 30, 80);
        }
        const Vec2 k{78, 178};
        Sticker(
            out, p, px, [k](Vec2 q) { return Circle(q - k, 50); }, coin, 10, 98);
        Sticker(
            out, p, px, [k](Vec2 q) { return Circle(q - k, 32); }, rim, 30, 80);
    };
}

float GearShape(Vec2 p) {
    const Vec2 q = p - Vec2{64, 62};
    const float a = std::atan2(q.y, q.x);
    // cos(8a) peaks eight times a turn, and the smoothstep flattens the peaks and dips. At angle 0
    // the radius is 40 + 11 = 51, and at 22.5 degrees it is 40.
    const float teeth = Smoothstep(-0.25f, 0.25f, std::cos(8.0f * a));
    const float outer = Length(q) - (40.0f + 11.0f * teeth);
    // The radial difference overstates the true distance along the sides of the teeth, and the
    // factor 0.8 tempers that. The maximum with the negated circle cuts the hole of radius 15.
    return std::max(outer * 0.8f, -(Length(q) - 15.0f));
}

float CartShape(Vec2 q) {
    const std::array<Vec2, 4> basket = {{{28, 40}, {112, 40}, {100, 82}, {40, 82}}};
    return std::min({Polygon(q, basket) - 3.0f, Segment(q, {10, 26}, {28, 40}) - 6.0f,
                     Segment(q, {40, 82}, {36, 92}) - 5.0f, Segment(q, {36, 92}, {100, 92}) - 5.0f,
                     Circle(q - Vec2{46, 106}, 10), Circle(q - Vec2{94, 106}, 10)});
}

float MenuShape(Vec2 q) {
    return std::min({Box(q - Vec2{64, 38}, {38, 9}, 9), Box(q - Vec2{64, 64}, {38, 9}, 9),
                     Box(q - Vec2{64, 90}, {38, 9}, 9)});
}

float NoteShape(Vec2 q) {
    const std::array<Vec2, 4> beam = {{{56, 24}, {106, 12}, {106, 30}, {56, 42}}};
    return std::min({Ellipse(Rotate(q - Vec2{42, 92}, -0.45f), {17, 12}),
                     Ellipse(Rotate(q - Vec2{90, 82}, -0.45f), {17, 12}),
                     Segment(q, {56, 88}, {56, 28}) - 5.0f, Segment(q, {104, 78}, {104, 18}) - 5.0f,
                     Polygon(q, beam) - 2.0f});
}

float SpeakerShape(Vec2 q) {
    const std::array<Vec2, 6> cone = {{{22, 50}, {44, 50}, {68, 28}, {68, 100}, {44, 78}, {22, 78}}};
    // Both waves are arcs about (68, 64), the middle of the cone's mouth, and span 0.8 radians,
    // about 46 degrees, to each side of straight right.
    return std::min({Polygon(q, cone) - 3.0f, Arc(q - Vec2{68, 64}, 22, -0.8f, 0.8f) - 5.0f,
                     Arc(q - Vec2{68, 64}, 40, -0.8f, 0.8f) - 5.0f});
}

float BackArrowShape(Vec2 q) {
    // The shaft starts at x = 44 inside the head, whose base is at 22 + 34 = 56, so no seam shows
    // between them.
    return std::min(Segment(q, {44, 56}, {84, 56}) - 10.0f, Arrowhead(q, {22, 56}, {-1, 0}, 34, 60) - 4.0f);
}

float TickShape(Vec2 q) {
    return std::min(Segment(q, {24, 50}, {40, 68}), Segment(q, {40, 68}, {74, 28})) - 10.0f;
}

// Takes a plain function pointer, so only shapes without captured state fit. The shape has to be
// drawn for the size given in Entries, since nothing rescales it.
Shader Glyph(const UiRecipe& ui, float (*shape)(Vec2)) {
    const Style s = GlyphStyle(ui.ink);
    return [s, shape](Paint& out, Vec2 p, float px) { Sticker(out, p, px, shape, s, 16, 112); };
}

Shader Check(const UiRecipe& ui) {
    Style halo;
    halo.top = halo.bottom = Color::White();
    halo.outline = ui.ink;
    halo.outlineWidth = 3;
    halo.gloss = 0;
    halo.shadowDrop = 4;
    halo.shadowBlur = 4;
    // The halo already casts the shadow and carries the outline, so the tick itself is painted
    // bare.
    Style face = FaceStyle(ButtonColour(ui, "green", ui.accent), ui.ink, 0);
    face.shadowAlpha = 0;
    face.gloss = 0;
    return [=](Paint& out, Vec2 p, float px) {
        Sticker(
            out, p, px, [](Vec2 q) { return TickShape(q) - 5.0f; }, halo, 20, 80);
        Sticker(out, p, px, TickShape, face, 20, 80);
    };
}

Shader Lock(const UiRecipe& ui) {
    Style metal;
    metal.top = Color::Rgba8(226, 230, 240);
    metal.bottom = Color::Rgba8(150, 156, 178);
    metal.outline = ui.ink;
    metal.outlineWidth = 5;
    metal.gloss = 0;
    const Style body = FaceStyle(ui.gold, ui.ink, 5);
    const Color ink = ui.ink;
    return [=](Paint& out, Vec2 p, float px) {
        const auto shackle = [](Vec2 q) {
            // The half circle ends at (40, 52) and (88, 52), where the straight legs take over.
            // They run down to 70, behind the body, which starts at 56 and is painted later.
            const float arc = Arc(q - Vec2{64, 52}, 24, -kPi, 0.0f);
            return std::min({arc, Segment(q, {40, 52}, {40, 70}), Segment(q, {88, 52}, {88, 70})}) - 7.0f;
        };
        Sticker(out, p, px, shackle, metal, 20, 70);
        Sticker(
            out, p, px,
            [](Vec2 q) {
                return Box(q - Vec2{64, 84}, {38, 28}, 9);
            },
            body, 56, 112);
        out.Over(ink,
                 Coverage(std::min(Circle(p - Vec2{64, 80}, 7), Box(p - Vec2{64, 92}, {3.5f, 9}, 3)), px));
    };
}

Shader Wheel(const UiRecipe& ui) {
    struct Sector {
        Color inner, outer;
    };
    std::vector<Sector> sectors;
    for (const auto& [name, colour] : ui.buttons)
        if (name != "grey") sectors.push_back({Tone(colour, 0.15f), Tone(colour, -0.1f)});
    // The sector lookup below takes a remainder by this size, so the list must not be empty.
    if (sectors.empty()) sectors.push_back({ui.accent, ui.accent});
    const Color ink = ui.ink, rimTop = Tone(ui.gold, 0.2f), rimBottom = Tone(ui.gold, -0.2f);
    const Style hub = FaceStyle(ui.gold, ui.ink, 4);
    const Style needle = FaceStyle(ButtonColour(ui, "red", ui.accent), ui.ink, 4);
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{80, 84};
        const Vec2 q = p - c;
        out.Over(WithAlpha(kShadow, 0.3f), 1.0f - Smoothstep(-6.0f, 6.0f, Circle(q - Vec2{0, 5}, 70)));
        out.Over(ink, Coverage(Circle(q, 70), px));
        out.Over(Mix(rimTop, rimBottom, Clamp01((q.y + 66) / 132)), Coverage(Circle(q, 66), px));
        // Eight sectors, split by thin light spokes, pegs on the rim.
        const float a = std::atan2(q.y, q.x) + kPi / 8.0f;
        // The eighth of pi added to a centres the sectors on multiples of 45 degrees. floor is
        // needed for negative angles, where a plain cast would round towards zero and merge two
        // sectors.
        int k = static_cast<int>(std::floor(a / (kPi / 4.0f)));
        // The remainder of a negative number is negative or zero in C++. At the seam on the left,
        // a is -157.5 or 202.5 degrees, giving k = -4 or 4, and both end up as 4, so no false edge
        // shows there.
        k = ((k % 8) + 8) % 8;
        // With fewer than eight colours the list starts over; with more, the rest go unused.
        const Sector& s = sectors[static_cast<std::size_t>(k) % sectors.size()];
        const float face = Coverage(Circle(q, 56), px);
        out.Over(Mix(s.inner, s.outer, Clamp01(Length(q) / 56)), face);
        float spoke = 1e9f, peg = 1e9f;
        for (int i = 0; i < 8; ++i) {
            // The offset of 22.5 degrees puts the spokes and pegs on the borders between sectors.
            const float angle = 22.5f + 45.0f * static_cast<float>(i);
            spoke = std::min(spoke, Segment(q, {0, 0}, Polar(56, angle)));
            peg = std::min(peg, Circle(q - Polar(61, angle), 3.2f));
        }
        out.Over(Color{1, 1, 1, 0.85f}, Coverage(spoke - 1.6f, px) * face);
        out.Over(Color::White(), Coverage(peg, px));
        Sticker(
            out, p, px, [c](Vec2 t) { return Circle(t - c, 13); }, hub, c.y - 13, c.y + 13);
        Sticker(
            out, p, px,
            [](Vec2 t) {
                return Arrowhead(t, {80, 36}, {0, 1}, 30, 30) - 3.0f;
            },
            needle, 4, 36);
    };
}

Shader Toggle(const UiRecipe& ui, bool on) {
    const Color track =
        on ? ButtonColour(ui, "green", ui.accent) : ButtonColour(ui, "grey", Color::Rgba8(169, 175, 186));
    // The track is darker at the top than at the bottom, the reverse of a button, so it reads as a
    // groove.
    const Shader back = Pill({160, 88}, Tone(track, -0.15f), Tone(track, 0.1f), Tone(track, -0.45f), 3, 0);
    return [=](Paint& out, Vec2 p, float px) {
        back(out, p, px);
        const Vec2 knob{on ? 116.0f : 44.0f, 42};
        out.Over(WithAlpha(kShadow, 0.3f), 1.0f - Smoothstep(-4.0f, 4.0f, Circle(p - knob - Vec2{0, 3}, 30)));
        out.Over(Mix(Color::White(), Color::Rgba8(232, 228, 238), Clamp01((p.y - 12) / 60)),
                 Coverage(Circle(p - knob, 30), px));
    };
}

RgbaImage Render(int width, int height, const Shader& shade) {
    Canvas canvas(width, height);
    canvas.Render(
        [&](Vec2 p, float px) {
            Paint out;
            shade(out, p, px);
            return out;
        },
        2);
    return canvas.ToRgba();
}

} // namespace

IconPainter::IconPainter(const UiRecipe& ui) : m_ui(ui) {}

// These names must match the comparisons in Reward. The list is built on the first call and lives
// until the program ends, so the returned reference stays valid.
const std::vector<std::string>& IconPainter::RewardNames() {
    static const std::vector<std::string> names = {"tuihui", "tishi", "zhuanhuan", "jinbi"};
    return names;
}

// An unknown name gives a default image and no error, so callers have to check the result.
RgbaImage IconPainter::Reward(const std::string& name) const {
    if (name == "tuihui") return Render(256, 256, Undo(m_ui));
    if (name == "tishi") return Render(256, 256, Hint(m_ui));
    if (name == "zhuanhuan") return Render(256, 256, Shuffle(m_ui));
    if (name == "jinbi") return Render(256, 256, Coin(m_ui));
    return {};
}

// Rebuilds the whole list, shaders included, on each call but paints nothing. Names should be
// unique: Ui returns the first match, while NineSliceJson would keep the last.
std::vector<IconPainter::Entry> IconPainter::Entries() const {
    const UiRecipe& ui = m_ui;
    std::vector<Entry> e;
    const auto add = [&e](std::string name, int w, int h, Shader shade, Borders borders = {},
                          bool sliced = false) {
        e.push_back({std::move(name), w, h, std::move(shade), sliced, borders});
    };
    const auto sliced = [&add](std::string name, int w, int h, Shader shade, Borders borders) {
        add(std::move(name), w, h, std::move(shade), borders, true);
    };
    for (const auto& [name, colour] : ui.buttons) {
        // The rounded corners end 8 + 48 = 56 units in from the sides, so borders of 64 keep them
        // out of the part that stretches.
        sliced("button_" + name, 320, 136, Button(colour, {320, 136}, 48), {64, 64, 56, 72});
        // The face is 144 wide in a picture of 160, moved 8 to the right to centre it. Its half
        // extents are 72 - 8 and 80 - 16, both 64 like the radius, which makes a circle.
        add("button_round_" + name, 160, 160, Button(colour, {144, 160}, 64, {8, 0}));
    }
    sliced("panel", 192, 192, Panel(ui, {192, 192}, 40, 9), {56, 56, 56, 64});
    sliced("panel_header", 480, 144, Ribbon(ui), {110, 110, 0, 0});
    add("star_filled", 128, 128, StarIcon(ui, true));
    add("star_empty", 128, 128, StarIcon(ui, false));
    // The ends are half circles of radius 26 behind a margin of 2, so they take up 28 units,
    // exactly the side borders.
    sliced("progress_back", 256, 56,
           Pill({256, 56}, WithAlpha(Tone(ui.ink, -0.3f), 0.6f), WithAlpha(ui.ink, 0.4f),
                Color{1, 1, 1, 0.75f}, 3, 0),
           {28, 28, 26, 26});
    const Color fill = ButtonColour(ui, "green", ui.accent);
    sliced("progress_fill", 256, 40,
           Pill({256, 40}, Tone(fill, 0.25f), Tone(fill, -0.12f), Tone(fill, -0.4f), 2, 0.35f),
           {20, 20, 18, 18});
    add("tray_slot", 140, 140, TraySlot(ui));
    sliced("tray_back", 200, 200, TrayBack(ui), {56, 56, 56, 60});
    // The how-to-play window's own play mat and tray.
    sliced("tips_board", 192, 192, TipsBoard(ui), {60, 60, 60, 60});
    add("tips_tray", 740, 136, TipsTray(ui, {740, 136}));
    add("hand", 192, 192, Hand(ui));
    add("close", 112, 112, Close(ui));
    add("gear", 128, 128, Glyph(ui, GearShape));
    add("cart", 128, 128, Glyph(ui, CartShape));
    add("menu", 128, 128, Glyph(ui, MenuShape));
    add("music", 128, 128, Glyph(ui, NoteShape));
    add("sound", 128, 128, Glyph(ui, SpeakerShape));
    add("back", 112, 112, Glyph(ui, BackArrowShape));
    add("check", 96, 96, Check(ui));
    add("lock", 128, 128, Lock(ui));
    add("wheel", 160, 160, Wheel(ui));
    add("cash_stack", 256, 256, CashStack(ui));
    // The daily gift's three boxes and its heap of coins.
    const Color gold = ui.gold;
    add("gift_box_red", 256, 320, GiftBox(ui, ButtonColour(ui, "red", Color::Rgba8(240, 90, 94)), gold));
    add("gift_box_blue", 256, 320, GiftBox(ui, ButtonColour(ui, "blue", Color::Rgba8(74, 163, 240)), gold));
    add("gift_box_green", 256, 320,
        GiftBox(ui, ButtonColour(ui, "green", Color::Rgba8(92, 196, 106)),
                ButtonColour(ui, "plum", ui.accent)));
    add("coin_pile", 256, 256, CoinPile(ui));
    // The spin wheel.
    add("wheel_plate", WheelPainter::kPlate, WheelPainter::kPlate, WheelPainter::Plate(ui));
    add("wheel_peg", 48, 48, WheelPainter::Peg(ui));
    add("wheel_needle", 96, 132, WheelPainter::Needle(ui));
    add("wheel_hub", 192, 192, WheelPainter::Hub(ui));
    add("wheel_spin", 160, 160, WheelPainter::Spin(ui));
    add("wheel_rays", 256, 256, WheelPainter::Rays(ui));
    add("wheel_cash", 160, 112, WheelPainter::Cash(ui));
    add("video", 96, 96, WheelPainter::Video(ui));
    add("toggle_on", 160, 88, Toggle(ui, true));
    add("toggle_off", 160, 88, Toggle(ui, false));
    add("mask", 240, 240, [](Paint& o, Vec2 p, float px) {
        o.Over(Color{0.08f, 0.04f, 0.12f, 0.5f}, Coverage(Box(p - Vec2{120, 114}, {104, 104}, 34), px));
    });
    sliced("white_rounded", 64, 64,
           [](Paint& o, Vec2 p, float px) {
               o.Over(Color::White(), Coverage(Box(p - Vec2{32, 32}, {31, 31}, 20), px));
           },
           {24, 24, 24, 24});
    // The frame around the chosen background in the theme window: a gold ring with a dark rim.
    sliced("select_frame", 128, 128,
           [gold = ui.gold, rim = Tone(ui.gold, -0.45f)](Paint& o, Vec2 p, float px) {
               // |d + 6.5| - 6.5 is a ring from the box's edge to 13 units inside. The gold ring
               // is 8 wide on the same middle line, so 2.5 units of dark rim show on each side and
               // the centre stays clear.
               const float d = Box(p - Vec2{64, 64}, {60, 60}, 30);
               o.Over(rim, Coverage(std::abs(d + 6.5f) - 6.5f, px));
               o.Over(gold, Coverage(std::abs(d + 6.5f) - 4.0f, px));
           },
           {44, 44, 44, 44});
    add("circle", 128, 128, [](Paint& o, Vec2 p, float px) {
        o.Over(Color::White(), Coverage(Circle(p - Vec2{64, 64}, 63), px));
    });
    add("glow", 256, 256, [](Paint& o, Vec2 p, float) {
        // The glow reaches zero at 127 units, just before the picture's sides, so it is not cut
        // off with a visible edge.
        const float t = Clamp01(1.0f - Length(p - Vec2{128, 128}) / 127.0f);
        o.Over(Color{1, 1, 1, t * t});
    });
    add("sparkle", 96, 96, [](Paint& o, Vec2 p, float px) {
        const Vec2 q = p - Vec2{48, 48};
        const float t = Clamp01(1.0f - Length(q) / 40.0f);
        o.Over(Color{1, 1, 1, 0.5f * t * t});
        o.Over(Color::White(), Coverage(Star(q, 44, 4, 2.3f), px));
    });
    return e;
}

std::vector<std::string> IconPainter::UiNames() const {
    std::vector<std::string> names;
    for (const Entry& e : Entries())
        names.push_back(e.name);
    return names;
}

RgbaImage IconPainter::Ui(const std::string& name) const {
    // The temporary list lives until the loop ends, so e.shade is still valid while Render uses
    // it.
    for (const Entry& e : Entries())
        if (e.name == name) return Render(e.width, e.height, e.shade);
    return {};
}

std::string IconPainter::NineSliceJson() const {
    // ordered_json keeps the order of insertion, so the output follows Entries. Starting from
    // object() makes an empty result {} and not null.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const Entry& e : Entries()) {
        if (!e.sliced) continue;
        root[e.name] = {{"left", e.borders.left},
                        {"right", e.borders.right},
                        {"top", e.borders.top},
                        {"bottom", e.borders.bottom}};
    }
    return root.dump(2) + "\n";
}

} // namespace pv::assets
