/*
 * Finds the graphic on the effect's own node and marks it for a rebuild, doing nothing when there
 * is none.
 */
#include "engine/ui/MeshEffect.h"

#include "engine/ui/Graphic.h"

namespace pv {

Graphic* MeshEffect::GetGraphic() const {
    return GetNode() ? GetNode()->GetComponent<Graphic>() : nullptr;
}

void MeshEffect::SetGraphicDirty() {
    if (Graphic* g = GetGraphic()) g->SetVerticesDirty();
}

} // namespace pv
