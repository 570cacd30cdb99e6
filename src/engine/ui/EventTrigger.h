#pragma once
// Per-node callbacks for pointer events, for elements that react to touches without being buttons.
//
//     auto* trigger = node->AddComponent<EventTrigger>();
//     trigger->Add(PointerEventType::Down, [](PointerEventData& e) { Grab(e.position); });
//     trigger->Add(PointerEventType::Drag, [](PointerEventData& e) { Move(e.delta); });
//
// The trigger listens only for the kinds it has callbacks for, so an element with only a click
// callback inside a scroll view still lets drags through to the scroll view. A subclass that
// overrides the handlers itself declares its kinds with ListenPointer (or ListenAll).

#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace pv {

class EventTrigger : public Component {
public:
    using Callback = std::function<void(PointerEventData&)>;

    // Answers an id for Remove; 0 (nothing added) for an empty callback.
    int Add(PointerEventType type, Callback callback);
    void Remove(int id);
    void Clear(PointerEventType type);
    void ClearAll() { m_entries.clear(); }
    std::size_t Count(PointerEventType type) const;

    void OnPointerDown(PointerEventData& data) override { Dispatch(PointerEventType::Down, data); }
    void OnPointerUp(PointerEventData& data) override { Dispatch(PointerEventType::Up, data); }
    void OnPointerEnter(PointerEventData& data) override { Dispatch(PointerEventType::Enter, data); }
    void OnPointerExit(PointerEventData& data) override { Dispatch(PointerEventType::Exit, data); }
    void OnPointerClick(PointerEventData& data) override { Dispatch(PointerEventType::Click, data); }
    void OnBeginDrag(PointerEventData& data) override { Dispatch(PointerEventType::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Dispatch(PointerEventType::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Dispatch(PointerEventType::EndDrag, data); }
    void OnScroll(PointerEventData& data) override { Dispatch(PointerEventType::Scroll, data); }

protected:
    void ListenAll();
    void Dispatch(PointerEventType type, PointerEventData& data);

private:
    struct Entry {
        int id;
        PointerEventType type;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Entry> m_entries;
    int m_nextId = 0;
};

} // namespace pv
