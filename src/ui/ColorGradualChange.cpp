/*
 * Recolours a mesh in one of two ways chosen by isMid: a band of colour across the middle of each
 * quad, or one gradient over the whole mesh that starts from its first corner's colour. Both build
 * a new mesh and move it over the old one; an inactive component leaves the mesh alone.
 */
#include "ui/ColorGradualChange.h"

#include <algorithm>
#include <limits>

namespace pv {
namespace {

UIVertex Middle(const UIVertex& a, const UIVertex& b, Rgba8 color) {
    UIVertex m;
    m.position = {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2};
    m.uv = {(a.uv.x + b.uv.x) / 2, (a.uv.y + b.uv.y) / 2};
    m.color = color;
    return m;
}

// Reads vertices in fours and ignores the old indices. Each quad a, b, c, d gains midpoints on b-c
// and a-d, giving 6 vertices and 4 triangles; only the midpoints take the band colour, so it fades
// towards both ends.
void Banded(Mesh& mesh, Rgba8 band) {
    Mesh out;
    const std::size_t quads = mesh.vertices.size() / 4;
    out.vertices.reserve(quads * 6);
    out.indices.reserve(quads * 12);
    for (std::size_t e = 0; e + 3 < mesh.vertices.size(); e += 4) {
        const UIVertex& a = mesh.vertices[e];
        const UIVertex& b = mesh.vertices[e + 1];
        const UIVertex& c = mesh.vertices[e + 2];
        const UIVertex& d = mesh.vertices[e + 3];
        const auto o = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), {a, b, Middle(b, c, band), c, d, Middle(a, d, band)});
        out.indices.insert(out.indices.end(),
                           {o, o + 1, o + 2, o, o + 2, o + 5, o + 2, o + 3, o + 4, o + 2, o + 4, o + 5});
    }
    mesh = std::move(out);
}

// Clamping comes before the conversion to a byte, and adding 0.5 rounds to nearest: 255 blended
// halfway to 0 gives 128.
std::uint8_t Blend(std::uint8_t from, float to, float t) {
    const float v = (static_cast<float>(from) / 255.0f) * (1 - t) + to * t;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Whole(Mesh& mesh, Color to, bool horizontal) {
    // One vertex per triangle corner, so every triangle can take its own colours.
    Mesh out;
    out.vertices.reserve(mesh.indices.size());
    for (std::uint32_t index : mesh.indices)
        if (index < mesh.vertices.size()) out.vertices.push_back(mesh.vertices[index]);
    if (out.vertices.empty()) return;
    // The first corner's colour is the start for the entire mesh, so differing colours on other
    // vertices are lost. With positions from 0 to 100, a corner at 25 takes a quarter of the
    // target colour.
    const Rgba8 start = out.vertices.front().color;
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const UIVertex& v : out.vertices) {
        const float along = horizontal ? v.position.x : v.position.y;
        lo = std::min(lo, along);
        hi = std::max(hi, along);
    }
    for (std::size_t i = 0; i < out.vertices.size(); ++i) {
        UIVertex& v = out.vertices[i];
        const float along = horizontal ? v.position.x : v.position.y;
        // A graphic flat along the gradient keeps its start colour rather than dividing by zero.
        const float t = hi > lo ? std::clamp((along - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
        v.color = {Blend(start.r, to.r, t), Blend(start.g, to.g, t), Blend(start.b, to.b, t),
                   Blend(start.a, to.a, t)};
        out.indices.push_back(static_cast<std::uint32_t>(i));
    }
    mesh = std::move(out);
}

} // namespace

void ColorGradualChange::ModifyMesh(Mesh& mesh) {
    if (!IsActiveAndEnabled() || mesh.vertices.empty()) return;
    if (isMid)
        Banded(mesh, ToRgba8(color));
    else
        Whole(mesh, color, mDirection == Direction::Horizontal);
}

} // namespace pv
