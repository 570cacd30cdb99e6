#pragma once
// A dark rim around a text or image: the graphic's triangles are drawn again under it, shifted by
// `distance` to each of the eight compass points, in `color` (its alpha scaled by each vertex's own).
// Light text stays readable over a light picture this way.
//
//     auto* rim = label->GetNode()->AddComponent<Outline>();
//     rim->color = Color::Rgba8(0x2A, 0x17, 0x30, 0xD0);

#include "engine/base/Math.h"
#include "engine/ui/MeshEffect.h"

namespace pv {

class Outline : public MeshEffect {
public:
    Color color = Color::Rgba8(0, 0, 0, 0x80);
    float distance = 3.0f;

    // Settings changed after the graphic was built: rebuild it.
    void Refresh() { SetGraphicDirty(); }
    void ModifyMesh(Mesh& mesh) override;
};

} // namespace pv
