/*
 * Turns a recipe's colours into per-pixel shaders for the pictures of the spin wheel. Each method
 * looks up its button colours once and returns a lambda, which measures distances to simple shapes
 * and lays colours on the Paint from back to front. Apart from the rays, the order is shadow,
 * outline, face, details, so moving an Over call can hide what it paints. Positions are fixed for
 * the picture sizes noted in the header.
 */
#include "assets/WheelPainter.h"

#include "assets/ColorRamp.h"
#include "assets/Sdf.h"

#include <array>
#include <cmath>
#include <vector>

namespace pv::assets {
namespace {

using namespace sdf;

const Color kShadow = Color::Rgba8(40, 16, 48);

// A name missing from the recipe yields the caller's fallback: without "red", the plate uses a
// fixed red but the needle the accent colour.
Color Button(const UiRecipe& ui, const char* name, Color fallback) {
    const auto it = ui.buttons.find(name);
    return it == ui.buttons.end() ? fallback : it->second;
}

// A disc with a drop shadow, a dark outline, a top-lit face and a gloss on its upper half.
void Disc(Paint& out, Vec2 q, float px, float r, Color face, Color outline, float outlineWidth) {
    out.Over(WithAlpha(kShadow, 0.3f), 1.0f - Smoothstep(-5.0f, 5.0f, Circle(q - Vec2{0, 5}, r)));
    out.Over(outline, Coverage(Circle(q, r), px));
    // The face is laid over a full disc of outline colour. outlineWidth must stay below r, because
    // the gradient divides by inner.
    const float inner = r - outlineWidth;
    out.Over(Mix(Tone(face, 0.2f), Tone(face, -0.15f), Clamp01((q.y + inner) / (2 * inner))),
             Coverage(Circle(q, inner), px));
    // The gloss is the face less a larger, lower circle. With inner 64 that circle is centred at y
    // 35.2 with radius 67.2, so on the middle axis the gloss ends at y -32.
    out.Over(Color{1, 1, 1, 0.3f}, Coverage(Circle(q, inner - 2), px) *
                                       Coverage(-Circle(q - Vec2{0, inner * 0.55f}, inner * 1.05f), px * 3));
}

} // namespace

WheelShader WheelPainter::Plate(const UiRecipe& ui) {
    // Eight strong colours, neighbours always far apart, so white labels read on every sector.
    const std::array<Color, 8> faces = {
        Button(ui, "red", Color::Rgba8(240, 90, 94)),
        Color::Rgba8(38, 170, 160),
        Button(ui, "blue", Color::Rgba8(74, 163, 240)),
        Color::Rgba8(232, 120, 40),
        Color::Rgba8(70, 168, 80),
        Color::Rgba8(226, 84, 150),
        Button(ui, "plum", Color::Rgba8(166, 95, 184)),
        Color::Rgba8(214, 152, 30),
    };
    const Color ink = ui.ink, rimTop = Tone(ui.gold, 0.25f), rimBottom = Tone(ui.gold, -0.25f);
    // ui is a reference, but [=] copies the object behind it, so the shader may outlive the
    // caller's recipe.
    return [=](Paint& out, Vec2 p, float px) {
        const float half = kPlate / 2.0f;
        // Raising the centre by 4 pixels makes room for the shadow: its edge reaches 252 + 8 + 242
        // = 502 and has faded out by 510 of 512.
        const Vec2 q = p - Vec2{half, half - 4};
        const float outer = half - 14, rim = outer - 8, face = rim - 26;
        out.Over(WithAlpha(kShadow, 0.32f), 1.0f - Smoothstep(-8.0f, 8.0f, Circle(q - Vec2{0, 8}, outer)));
        out.Over(ink, Coverage(Circle(q, outer), px));
        out.Over(Mix(rimTop, rimBottom, Clamp01((q.y + rim) / (2 * rim))), Coverage(Circle(q, rim), px));
        out.Over(Tone(ink, 0.1f), Coverage(Circle(q, face + 4), px));
        // Counter-clockwise degrees from the right, y up.
        float deg = std::atan2(-q.y, q.x) * 180.0f / kPi;
        // Adding half a sector makes sector 0 start at zero. Straight up gives 22.5 and k 0;
        // straight right gives -67.5, wrapped to 292.5, and k 6.
        float fromTop = deg - 90.0f + 22.5f;
        // fmod keeps the sign of its input, so one pass could leave a negative angle and then a
        // negative index.
        fromTop = std::fmod(std::fmod(fromTop, 360.0f) + 360.0f, 360.0f);
        const int k = static_cast<int>(fromTop / 45.0f) % 8;
        const Color c = faces[static_cast<std::size_t>(k)];
        const float r = Length(q);
        out.Over(Mix(Tone(c, 0.18f), Tone(c, -0.1f), Clamp01(r / face)), Coverage(Circle(q, face), px));
        // Thin gold spokes between sectors.
        float spoke = 1e9f;
        for (int i = 0; i < 8; ++i) {
            // Borders lie half a sector past the centres: i 0 gives 112.5 degrees, between sectors
            // 0 and 1. The sine is negated because y points down.
            const float a = (90.0f + 22.5f + 45.0f * static_cast<float>(i)) * kPi / 180.0f;
            spoke = std::min(spoke, Segment(q, {0, 0}, Vec2{std::cos(a), -std::sin(a)} * face));
        }
        out.Over(Tone(ui.gold, 0.1f), Coverage(spoke - 2.5f, px) * Coverage(Circle(q, face), px));
        // Little lights round the rim, between the pegs.
        for (int i = 0; i < 16; ++i) {
            const float a = (90.0f + 11.25f * 2 * static_cast<float>(i)) * kPi / 180.0f;
            const Vec2 at = Vec2{std::cos(a), -std::sin(a)} * (rim - 13);
            out.Over(Color{1, 1, 0.9f, 0.95f}, Coverage(Circle(q - at, 4.5f), px));
        }
    };
}

WheelShader WheelPainter::Peg(const UiRecipe& ui) {
    const Color ink = ui.ink;
    return [=](Paint& out, Vec2 p, float px) {
        Disc(out, p - Vec2{24, 22}, px, 18, Color::Rgba8(250, 250, 255), ink, 4);
    };
}

WheelShader WheelPainter::Needle(const UiRecipe& ui) {
    const Color face = Button(ui, "red", ui.accent), ink = ui.ink;
    return [=](Paint& out, Vec2 p, float px) {
        // A drop: a round head on top narrowing to a point at the bottom.
        const std::array<Vec2, 3> tri = {{{48 - 30, 44}, {48 + 30, 44}, {48, 124}}};
        // Shadow, outline and face share this shape, so they change together. Adding 5 to its
        // distance shrinks it, which leaves the outline visible around the face.
        const auto shape = [&](Vec2 q) {
            return SmoothMin(Circle(q - Vec2{48, 40}, 34), Polygon(q, tri), 6);
        };
        out.Over(WithAlpha(kShadow, 0.3f), 1.0f - Smoothstep(-4.0f, 4.0f, shape(p - Vec2{0, 5})));
        out.Over(ink, Coverage(shape(p), px));
        out.Over(Mix(Tone(face, 0.22f), Tone(face, -0.18f), Clamp01((p.y - 10) / 110)),
                 Coverage(shape(p) + 5, px));
        Disc(out, p - Vec2{48, 40}, px, 13, ui.gold, ink, 3);
    };
}

WheelShader WheelPainter::Hub(const UiRecipe& ui) {
    const Color ink = ui.ink, gold = ui.gold;
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 q = p - Vec2{96, 94};
        // A gold star-edged rosette that holds the spin disc.
        const float rosette = SmoothMin(Star(Vec2{q.x, -q.y}, 88, 12, 6.0f), Circle(q, 80), 4);
        // The star is measured with y flipped, so adding 5 here moves the shadow 5 pixels down in
        // the picture.
        out.Over(WithAlpha(kShadow, 0.3f),
                 1.0f - Smoothstep(-5.0f, 5.0f, Star(Vec2{q.x, -q.y + 5}, 88, 12, 6.0f)));
        out.Over(ink, Coverage(rosette, px));
        out.Over(Mix(Tone(gold, 0.3f), Tone(gold, -0.25f), Clamp01((q.y + 84) / 168)),
                 Coverage(rosette + 5, px));
    };
}

WheelShader WheelPainter::Spin(const UiRecipe& ui) {
    const Color face = Button(ui, "green", ui.accent);
    return [=](Paint& out, Vec2 p, float px) {
        Disc(out, p - Vec2{80, 76}, px, 70, face, Tone(face, -0.55f), 6);
    };
}

WheelShader WheelPainter::Rays(const UiRecipe& ui) {
    const Color gold = ui.gold;
    return [=](Paint& out, Vec2 p, float) {
        const Vec2 q = p - Vec2{128, 128};
        const float r = Length(q) / 127.0f;
        // Past 1 the squared fade below would grow again and light up the corners.
        if (r > 1) return;
        const float a = std::atan2(q.y, q.x);
        // Twelve beams, 30 degrees apart: 1 at angle 0, 0 at 15 degrees. A whole multiplier hides
        // the jump of atan2 from pi to -pi.
        const float ray = 0.5f + 0.5f * std::cos(a * 12.0f);
        const float fade = (1 - r) * (1 - r);
        out.Over(WithAlpha(Tone(gold, 0.35f), fade * (0.35f + 0.55f * ray * ray)));
        out.Over(Color{1, 1, 1, 0.6f * Clamp01(1 - r * 2.4f)});
    };
}

WheelShader WheelPainter::Cash(const UiRecipe& ui) {
    const Color green = Button(ui, "green", Color::Rgba8(92, 196, 106)), ink = ui.ink;
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{80, 54};
        const float note = Box(p - c, {68, 40}, 10);
        out.Over(WithAlpha(kShadow, 0.3f),
                 1.0f - Smoothstep(-4.0f, 4.0f, Box(p - c - Vec2{0, 5}, {68, 40}, 10)));
        out.Over(Tone(green, -0.5f), Coverage(note, px));
        out.Over(Mix(Tone(green, 0.3f), Tone(green, -0.05f), Clamp01((p.y - 14) / 80)),
                 Coverage(note + 5, px));
        // The absolute distance turns the box into its contour, 1.5 pixels to either side.
        out.Over(Tone(green, -0.3f), Coverage(std::fabs(Box(p - c, {54, 28}, 6)) - 1.5f, px));
        // The dollar sign: an S of two arcs and a bar through it.
        const Vec2 q = p - c;
        const float s = std::min(Arc(q - Vec2{0, -9}, 11, 0.3f * kPi, 1.9f * kPi),
                                 Arc(q - Vec2{0, 9}, 11, -0.7f * kPi, 0.9f * kPi));
        const float bar = Segment(q, {0, -28}, {0, 28});
        // min joins the S and the bar before painting, so their overlap is inked once. The
        // subtracted amounts are half the stroke widths.
        out.Over(ink, Coverage(std::min(s - 3.5f, bar - 2.5f), px));
    };
}

WheelShader WheelPainter::Video(const UiRecipe& ui) {
    const Color ink = ui.ink;
    return [=](Paint& out, Vec2 p, float px) {
        const Vec2 c{48, 46};
        const float screen = Box(p - c, {38, 28}, 9);
        out.Over(WithAlpha(kShadow, 0.3f),
                 1.0f - Smoothstep(-3.0f, 3.0f, Box(p - c - Vec2{0, 4}, {38, 28}, 9)));
        out.Over(ink, Coverage(screen, px));
        out.Over(Color::Rgba8(255, 252, 246), Coverage(screen + 4, px));
        // The corners average to about x 47.3 and y 46, so the triangle looks centred on the
        // screen.
        const std::array<Vec2, 3> play = {{{40, 32}, {40, 60}, {62, 46}}};
        out.Over(ink, Coverage(Polygon(p, play) - 1.0f, px));
    };
}

} // namespace pv::assets
