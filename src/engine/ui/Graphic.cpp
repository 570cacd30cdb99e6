/*
 * Caches a mesh and rebuilds it on request. Setters just mark it dirty; GetMesh then compares the
 * rect and the active effects with those of the last build, has OnPopulateMesh fill the mesh and
 * passes it through the effects. The wish to take touches is stored apart from the node's flag,
 * which also depends on the component being enabled. GetMesh needs the component to sit on a node.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/MeshEffect.h"

namespace pv {

void Graphic::SetColor(Color color) {
    if (color == m_color) return;
    m_color = color;
    m_dirty = true;
}

void Graphic::SetAlpha(float alpha) {
    // Going through SetColor means that setting the same alpha again costs no rebuild.
    Color c = m_color;
    c.a = alpha;
    SetColor(c);
}

void Graphic::SetRaycastTarget(bool on) {
    m_raycastTarget = on;
    ApplyRaycastFlag();
}

void Graphic::ApplyRaycastFlag() {
    // A disabled graphic takes no touches, like one that is not there.
    if (Node* n = GetNode()) n->raycastTarget = m_raycastTarget && IsActiveAndEnabled();
}

void Graphic::Awake() {
    ApplyRaycastFlag();
}

void Graphic::OnEnable() {
    ApplyRaycastFlag();
    m_dirty = true;
}

void Graphic::OnDisable() {
    // Only the node's flag is cleared; m_raycastTarget keeps the setting, and OnEnable applies it
    // again.
    if (Node* n = GetNode()) n->raycastTarget = false;
}

void Graphic::CollectEffects(std::vector<MeshEffect*>& out) {
    // Which components are effects changes only when the node's components do; look again only then.
    const auto& components = GetNode()->Components();
    // Compares addresses in order, so a reordering counts as a change too. The dynamic_casts run
    // only after a mismatch.
    bool same = components.size() == m_seenComponents.size();
    for (std::size_t i = 0; same && i < components.size(); ++i)
        same = components[i].get() == m_seenComponents[i];
    if (!same) {
        m_seenComponents.clear();
        m_effectCandidates.clear();
        for (const auto& c : components) {
            m_seenComponents.push_back(c.get());
            if (auto* effect = dynamic_cast<MeshEffect*>(c.get())) m_effectCandidates.push_back(effect);
        }
    }
    // Enabled state is checked on every call because it can change while the component list stays
    // the same.
    out.clear();
    for (MeshEffect* effect : m_effectCandidates)
        if (effect->IsActiveAndEnabled()) out.push_back(effect);
}

const Mesh& Graphic::GetMesh() {
    CollectEffects(m_scratchEffects);
    const Rect rect = GetNode()->LocalRect();
    // Comparing the effect lists catches an effect switched on or off even though nothing set
    // m_dirty.
    if (!m_dirty && rect == m_builtRect && m_scratchEffects == m_builtEffects) return m_mesh;
    m_mesh.Clear();
    OnPopulateMesh(m_mesh);
    for (MeshEffect* effect : m_scratchEffects)
        effect->ModifyMesh(m_mesh);
    m_builtRect = rect;
    // Swapping reuses the storage of both vectors; the old list left in the scratch one is cleared
    // by the next CollectEffects.
    m_builtEffects.swap(m_scratchEffects);
    m_dirty = false;
    return m_mesh;
}

void Graphic::OnPopulateMesh(Mesh& mesh) {
    mesh.AddRect(GetNode()->LocalRect(), VertexColor());
}

} // namespace pv
