#pragma once
// A component that rewrites the mesh of the graphic on its node before it is drawn (gradients,
// shadows, outlines). Several effects on one node run in component order; each sees what the graphic
// and the earlier effects built. An effect may change vertices and triangles freely.
//
//     class Tint : public MeshEffect {
//         void ModifyMesh(Mesh& mesh) override { for (auto& v : mesh.vertices) v.color.g = 0; }
//     };
//     node->AddComponent<Tint>();
//
// Adding, removing, enabling or disabling an effect rebuilds the graphic by itself; an effect whose
// own settings change calls SetGraphicDirty.

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace pv {

class Graphic;

class MeshEffect : public Component {
public:
    virtual void ModifyMesh(Mesh& mesh) = 0;

protected:
    // The graphic on the same node, or null.
    Graphic* GetGraphic() const;
    void SetGraphicDirty();
};

} // namespace pv
