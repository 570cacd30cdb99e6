#include "engine/ui/Outline.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace pv {

void Outline::ModifyMesh(Mesh& mesh) {
    if (mesh.Empty() || distance <= 0) return;
    // Corners a little closer than the sides, so the rim is as thick all round.
    const float d = distance;
    const float c = distance * 0.7071f;
    const Vec2 offsets[] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {c, c}, {-c, c}, {c, -c}, {-c, -c}};
    const Rgba8 rim = ToRgba8(color);

    Mesh out;
    const std::size_t copies = std::size(offsets) + 1;
    out.vertices.reserve(mesh.vertices.size() * copies);
    out.indices.reserve(mesh.indices.size() * copies);
    auto append = [&](Vec2 shift, bool tinted) {
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (UIVertex v : mesh.vertices) {
            v.position = {v.position.x + shift.x, v.position.y + shift.y};
            if (tinted) {
                const auto alpha = static_cast<std::uint32_t>(rim.a) * v.color.a / 255u;
                v.color = Rgba8{rim.r, rim.g, rim.b, static_cast<std::uint8_t>(alpha)};
            }
            out.vertices.push_back(v);
        }
        for (std::uint32_t index : mesh.indices)
            out.indices.push_back(base + index);
    };
    // The rim first: the graphic itself is drawn over it.
    for (const Vec2& shift : offsets)
        append(shift, true);
    append({0, 0}, false);
    mesh = std::move(out);
}

} // namespace pv
