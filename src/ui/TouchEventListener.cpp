/*
 * Each override runs the EventTrigger handler first and then the matching callback, so whatever
 * the base does with an event has happened before the callback sees it.
 */
#include "ui/TouchEventListener.h"

#include "engine/scene/Node.h"

namespace pv {

// A null node gives null back, so a caller that chains straight off the result must pass a real
// node. Repeated calls share one listener, so assigning a callback again replaces the earlier one.
TouchEventListener* TouchEventListener::Get(Node* node) {
    if (!node) return nullptr;
    if (auto* listener = node->GetComponent<TouchEventListener>()) return listener;
    return node->AddComponent<TouchEventListener>();
}

void TouchEventListener::OnPointerClick(PointerEventData& data) {
    EventTrigger::OnPointerClick(data);
    // The test matters because calling an empty std::function throws.
    if (onClick) onClick(GetNode());
}
void TouchEventListener::OnPointerDown(PointerEventData& data) {
    EventTrigger::OnPointerDown(data);
    if (onDown) onDown(GetNode());
}
void TouchEventListener::OnPointerEnter(PointerEventData& data) {
    EventTrigger::OnPointerEnter(data);
    if (onEnter) onEnter(GetNode());
}
void TouchEventListener::OnPointerExit(PointerEventData& data) {
    EventTrigger::OnPointerExit(data);
    if (onExit) onExit(GetNode());
}
void TouchEventListener::OnPointerUp(PointerEventData& data) {
    EventTrigger::OnPointerUp(data);
    if (onUp) onUp(GetNode());
}
void TouchEventListener::OnBeginDrag(PointerEventData& data) {
    EventTrigger::OnBeginDrag(data);
    // Drag callbacks get the same event object by reference, so changes they make to it reach the
    // caller.
    if (onDragBengin) onDragBengin(GetNode(), data);
}
void TouchEventListener::OnDrag(PointerEventData& data) {
    EventTrigger::OnDrag(data);
    if (onDrag) onDrag(GetNode(), data);
}
void TouchEventListener::OnEndDrag(PointerEventData& data) {
    EventTrigger::OnEndDrag(data);
    if (onDragEnd) onDragEnd(GetNode(), data);
}

} // namespace pv
