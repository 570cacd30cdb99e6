#pragma once
// The completion screen's template: the win and loss pages with their stars, gift, slider, coin
// and cash groups and buttons, under one node that fills the game screen and carries the
// CompletePanel component.
//
//     CompletePanelView::Build(screenRoot, font);   // hidden until a level ends

#include <memory>

namespace pv {

class Font;
class Node;

struct CompletePanelView {
    static constexpr const char* Name = "CompletePanel";
    // Makes the panel as the last child of `parent` (so it lies over the rest of the screen).
    static Node* Build(Node* parent, const std::shared_ptr<Font>& font);
};

} // namespace pv
