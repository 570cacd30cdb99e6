#pragma once
// Grows its node past the edges of its canvas until it covers the whole window, in the canvas's
// own shape: the backdrop of a letter-boxed screen (its picture, a window's dimmer) reaches into
// the bars while everything else keeps to the canvas. The node is centred on its parent and that
// rectangle is scaled up, so a parent that spans the canvas gives a node that spans the window.
// Its root canvas must draw up to the window's edges (Canvas::SetClipsToCanvas(false)), or the
// bars stay bare.
//
//     Node* picture = ViewBuilder::Stretched("BackgroundImage", screenRoot);
//     picture->AddComponent<ScreenCover>();

#include "engine/scene/Component.h"

namespace pv {

class Canvas;

class ScreenCover : public Component {
public:
    void Start() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
    // Lays the node out for the current window at once.
    void Refresh();

private:
    Canvas* RootCanvas() const;
};

} // namespace pv
