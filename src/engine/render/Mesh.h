#pragma once
// The triangles one interface graphic draws, in its node's local space (canvas units, y up, measured
// from the pivot). Every graphic fills one of these; mesh effects may rewrite it before drawing.
//
//     Mesh mesh;
//     mesh.AddQuad(topLeft, topRight, bottomRight, bottomLeft); // two triangles
//     for (auto& v : mesh.vertices) v.color.a = 128;
//
// Quads are stored as four consecutive vertices in the order top-left, top-right, bottom-right,
// bottom-left with the triangles (0, 1, 2) and (2, 3, 0); effects that walk vertices four at a time
// rely on that order.

#include "engine/base/Math.h"
#include "platform/Renderer.h"

#include <cstdint>
#include <vector>

namespace pv {

struct UIVertex {
    Vec2 position; // local canvas units
    Rgba8 color;   // straight alpha
    Vec2 uv;       // 0..1 across the texture, v down
};

inline Rgba8 ToRgba8(Color c) {
    return Rgba8::FromFloats(c.r, c.g, c.b, c.a);
}
inline Color ToColor(Rgba8 c) {
    return Color::Rgba8(c.r, c.g, c.b, c.a);
}

struct Mesh {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }

    void AddQuad(const UIVertex& topLeft, const UIVertex& topRight, const UIVertex& bottomRight,
                 const UIVertex& bottomLeft) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back(topLeft);
        vertices.push_back(topRight);
        vertices.push_back(bottomRight);
        vertices.push_back(bottomLeft);
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    // An axis-aligned quad over `r` with the texture area from uvMin (top-left) to uvMax
    // (bottom-right).
    void AddRect(Rect r, Rgba8 color, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1}) {
        AddQuad({{r.x, r.y + r.height}, color, uvMin},
                {{r.x + r.width, r.y + r.height}, color, {uvMax.x, uvMin.y}},
                {{r.x + r.width, r.y}, color, uvMax}, {{r.x, r.y}, color, {uvMin.x, uvMax.y}});
    }
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices.insert(indices.end(), {a, b, c});
    }

    // Smallest rectangle around every vertex; empty at the origin for a mesh without vertices.
    Rect Bounds() const {
        if (vertices.empty()) return {};
        Vec2 lo = vertices[0].position, hi = lo;
        for (const auto& v : vertices) {
            lo = {std::fmin(lo.x, v.position.x), std::fmin(lo.y, v.position.y)};
            hi = {std::fmax(hi.x, v.position.x), std::fmax(hi.y, v.position.y)};
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

} // namespace pv
