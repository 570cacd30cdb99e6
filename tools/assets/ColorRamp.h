#pragma once
// Colours for the painters: "#rrggbb" parsing, lightening and darkening that keep the hue, and ramps
// that blend in the Oklab space, so the steps between neighbouring tile values look even to the eye
// instead of bunching up in the greens and blues the way a blend of raw RGB does.

#include "engine/base/Math.h"

#include <optional>
#include <string_view>
#include <vector>

namespace pv::assets {

// "#rrggbb" or "#rrggbbaa"; none for anything else.
std::optional<Color> ParseHexColor(std::string_view text);

// Perceptual lightness shift: amount > 0 towards white, < 0 towards black (-1..1). Alpha is kept.
Color Tone(Color c, float amount);
// Multiplies the colourfulness (0 = grey, 1 = unchanged, > 1 richer).
Color Saturate(Color c, float factor);
// Blend in Oklab.
Color MixOklab(Color a, Color b, float t);
inline Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
// Plain blend of the stored values: for per-pixel gradients between close colours, where it looks
// the same as an Oklab blend at a fraction of the cost.
inline Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

class ColorRamp {
public:
    ColorRamp() = default;
    explicit ColorRamp(std::vector<Color> stops) : m_stops(std::move(stops)) {}

    // t in [0, 1] across the stops, evenly spaced; outside values are clamped.
    Color At(float t) const;
    bool Empty() const { return m_stops.empty(); }
    const std::vector<Color>& Stops() const { return m_stops; }

private:
    std::vector<Color> m_stops;
};

} // namespace pv::assets
