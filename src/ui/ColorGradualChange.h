#pragma once
// A colour gradient laid over a text or image. With isMid (the default) every quad gets a band of
// `color` through its middle: each glyph shades from its own colour at its top and bottom edges to
// `color` across its centre line, which is how the window titles get their shine. Without isMid
// the whole graphic blends from the colour of its first vertex to `color`, bottom to top
// (Vertical) or left to right (Horizontal).

#include "engine/base/Math.h"
#include "engine/ui/MeshEffect.h"

namespace pv {

class ColorGradualChange : public MeshEffect {
public:
    enum class Direction { Vertical = 0, Horizontal = 1 };

    Direction mDirection = Direction::Vertical;
    Color color = Color::White();
    bool isMid = true;

    // Settings changed after the graphic was built: rebuild it.
    void Refresh() { SetGraphicDirty(); }
    void ModifyMesh(Mesh& mesh) override;
};

} // namespace pv
