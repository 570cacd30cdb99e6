#pragma once
// Hands a node's pointer events to plain callbacks, for code that wires a template's part without
// a component of its own:
//
//     TouchEventListener::Get(node)->onClick = [](Node* n) { ... };
//
// The callbacks get the listener's own node (and the pointer data for the drags). Selection and
// move notifications come from keyboard and gamepad navigation, which this game does not use: their
// callbacks are kept for templates that set them but are never called.

#include "engine/ui/EventTrigger.h"

#include <functional>

namespace pv {

class TouchEventListener : public EventTrigger {
public:
    using VoidDelegate = std::function<void(Node*)>;
    using DragDelegate = std::function<void(Node*, PointerEventData&)>;

    VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect;
    DragDelegate onDragBengin, onDrag, onDragEnd;
    VoidDelegate onMove;

    // The node's listener; one is added when the node has none.
    static TouchEventListener* Get(Node* node);

    void OnPointerClick(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
};

} // namespace pv
