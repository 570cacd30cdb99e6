/*
 * Keeps one list of callbacks, tagged by event kind and id, and runs the matching ones in the
 * order they were added. Adding a callback also makes the component listen for that kind. The
 * pointer handlers all end in Dispatch, which works from a copy of the list so that callbacks can
 * edit the real one.
 */
#include "engine/ui/EventTrigger.h"

#include <algorithm>

namespace pv {

int EventTrigger::Add(PointerEventType type, Callback callback) {
    if (!callback) return 0;
    ListenPointer(type);
    // Ids start at 1, which leaves 0 to mean nothing was added, and clearing does not restart
    // them, so an old id cannot match a newer entry.
    const int id = ++m_nextId;
    m_entries.push_back({id, type, std::make_shared<Callback>(std::move(callback))});
    return id;
}

void EventTrigger::Remove(int id) {
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; }),
        m_entries.end());
}

void EventTrigger::Clear(PointerEventType type) {
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [type](const Entry& e) { return e.type == type; }),
        m_entries.end());
}

std::size_t EventTrigger::Count(PointerEventType type) const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [type](const Entry& e) { return e.type == type; }));
}

void EventTrigger::ListenAll() {
    ListenPointer({PointerEventType::Down, PointerEventType::Up, PointerEventType::Enter,
                   PointerEventType::Exit, PointerEventType::Click, PointerEventType::BeginDrag,
                   PointerEventType::Drag, PointerEventType::EndDrag, PointerEventType::Scroll});
}

void EventTrigger::Dispatch(PointerEventType type, PointerEventData& data) {
    // Callbacks may add or remove entries; removed ones are not called after.
    const std::vector<Entry> snapshot = m_entries;
    for (const Entry& entry : snapshot) {
        if (entry.type != type) continue;
        // The live list decides by id whether the entry still counts. An entry added during this
        // dispatch is not in the copy and first runs at the next event.
        const bool live =
            std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == entry.id; });
        // The copy shares ownership of the function, so a callback that removes itself stays alive
        // until it returns.
        if (live) (*entry.callback)(data);
    }
}

} // namespace pv
