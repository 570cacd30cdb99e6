#pragma once
// Base of everything the interface draws (Image, Text). A graphic has a colour with alpha, makes its
// node a pointer ray-cast target, and builds a mesh in its node's local space (canvas units from
// the pivot) that is rebuilt only when something changed: its settings, its rect, or the mesh effects
// on its node (see MeshEffect.h), which rewrite it in component order.
//
//     auto* g = node->AddComponent<Graphic>();   // a plain coloured rectangle
//     g->SetColor({1, 0, 0, 1});
//     g->SetAlpha(0.5f);                         // what fades tween
//     g->SetRaycastTarget(false);                // let touches through
//     const Mesh& m = g->GetMesh();              // what the scene renderer draws
//
// Subclasses build their vertices in OnPopulateMesh and call SetVerticesDirty when a setting
// changes. A subclass that overrides OnEnable or OnDisable calls the base version.

#include "engine/base/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "platform/Renderer.h"

#include <string>
#include <vector>

namespace pv {

class MeshEffect;

class Graphic : public Component {
public:
    Color GetColor() const { return m_color; }
    void SetColor(Color color);
    float Alpha() const { return m_color.a; }
    void SetAlpha(float alpha);

    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on);

    // The mesh to draw, effects applied; rebuilt here when dirty.
    const Mesh& GetMesh();
    void SetVerticesDirty() { m_dirty = true; }

    // The renderer texture the mesh samples; 0 draws vertex colours alone.
    virtual TextureId MainTexture() const { return 0; }
    // The name of a picture that should be there but is not (drawn as a placeholder), or null.
    virtual const std::string* MissingPicture() const { return nullptr; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Fills `mesh` (already empty). The base draws the node's rect in the graphic's colour.
    virtual void OnPopulateMesh(Mesh& mesh);
    Rgba8 VertexColor() const { return ToRgba8(m_color); }

private:
    void CollectEffects(std::vector<MeshEffect*>& out);
    void ApplyRaycastFlag();

    Color m_color = Color::White();
    bool m_raycastTarget = true;
    bool m_dirty = true;
    Rect m_builtRect;
    Mesh m_mesh;
    std::vector<MeshEffect*> m_builtEffects;
    std::vector<MeshEffect*> m_scratchEffects;
    std::vector<const Component*> m_seenComponents;
    std::vector<MeshEffect*> m_effectCandidates;
};

} // namespace pv
