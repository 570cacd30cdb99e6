/*
 * Converts stored sRGB colours to Oklab and back so that lightness and colourfulness can be
 * changed apart from each other. The tone, saturation and mixing functions go through ToLab,
 * change the three values and return through FromLab, which passes alpha along. ColorRamp::At
 * picks two neighbouring stops and hands them to MixOklab. Nothing here keeps state between calls
 * apart from the ramp's own stops.
 */
#include "assets/ColorRamp.h"

#include <algorithm>
#include <cmath>

namespace pv::assets {
namespace {

struct Lab {
    float L, a, b;
};

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float ToSrgb(float c) {
    // An Oklab edit can land outside what sRGB can show. Clamping first keeps the result in 0..1,
    // and whatever lay outside is lost on the way back.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Lab ToLab(Color c) {
    const float r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Color FromLab(Lab lab, float alpha) {
    const float l = lab.L + 0.3963377774f * lab.a + 0.2158037573f * lab.b;
    const float m = lab.L - 0.1055613458f * lab.a - 0.0638541728f * lab.b;
    const float s = lab.L - 0.0894841775f * lab.a - 1.2914855480f * lab.b;
    const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    return {ToSrgb(4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3),
            ToSrgb(-1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3),
            ToSrgb(-0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3), alpha};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Color> ParseHexColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so a seven-character text, which never reaches the fourth channel,
    // comes out opaque.
    unsigned channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[k] = static_cast<unsigned>(hi * 16 + lo);
    }
    return Color::Rgba8(channels[0], channels[1], channels[2], channels[3]);
}

Color Tone(Color c, float amount) {
    Lab lab = ToLab(c);
    if (amount >= 0.0f) {
        // With L = 0.6 and amount = 0.5, L becomes 0.8 while a and b shrink to 0.65 of their
        // value, so a colour fades towards white as it lightens.
        lab.L += (1.0f - lab.L) * amount;
        lab.a *= 1.0f - amount * 0.7f;
        lab.b *= 1.0f - amount * 0.7f;
    } else {
        lab.L *= 1.0f + amount;
        // Shadows of a colour read richer, not greyer.
        lab.a *= 1.0f + amount * 0.25f;
        lab.b *= 1.0f + amount * 0.25f;
    }
    return FromLab(lab, c.a);
}

Color Saturate(Color c, float factor) {
    Lab lab = ToLab(c);
    lab.a *= factor;
    lab.b *= factor;
    return FromLab(lab, c.a);
}

Color MixOklab(Color x, Color y, float t) {
    const Lab a = ToLab(x), b = ToLab(y);
    return FromLab({a.L + (b.L - a.L) * t, a.a + (b.a - a.a) * t, a.b + (b.b - a.b) * t},
                   x.a + (y.a - x.a) * t);
}

Color ColorRamp::At(float t) const {
    if (m_stops.empty()) return Color::White();
    if (m_stops.size() == 1) return m_stops.front();
    const float scaled = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(m_stops.size() - 1);
    // The index stops at the last pair. With three stops and t = 1, scaled is 2, i is held at 1
    // and the blend weight is 1, which gives the last stop instead of reading past the end.
    const std::size_t i = std::min(static_cast<std::size_t>(scaled), m_stops.size() - 2);
    return MixOklab(m_stops[i], m_stops[i + 1], scaled - static_cast<float>(i));
}

} // namespace pv::assets
