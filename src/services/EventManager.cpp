/*
 * Keeps each event name's callbacks in a shared list that is copied only if it changes while a
 * dispatch holds it. Both TriggerEvent forms fill an EventInfo and hand it to Dispatch, which
 * calls the callbacks through its own reference to the list. A name has an entry only while it has
 * at least one callback.
 */
#include "services/EventManager.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace pv {
namespace {
constexpr Logger kLog{"EventManager"};
} // namespace

EventManager::CallbackList& EventManager::Writable(std::shared_ptr<CallbackList>& list) {
    // A count above 1 means a dispatch is iterating this list; changing it in place could
    // invalidate that loop, so the map entry moves to a copy.
    if (list.use_count() > 1) list = std::make_shared<CallbackList>(*list);
    return *list;
}

void EventManager::RegisterEvent(std::string_view eventName, EventDelegateCallback callback) {
    if (eventName.empty() || !callback) {
        kLog.Debug("RegisterEvent ignored: {}", eventName.empty() ? "no event name" : "no callback");
        return;
    }
    auto it = m_EventDict.find(eventName);
    if (it == m_EventDict.end()) {
        m_EventDict.emplace(std::string(eventName), std::make_shared<CallbackList>(1, std::move(callback)));
        return;
    }
    Writable(it->second).push_back(std::move(callback));
}

void EventManager::TriggerEvent(std::string_view eventName, std::any value) {
    EventInfo info;
    info.Name = std::string(eventName);
    info.Value = std::move(value);
    Dispatch(std::move(info));
}

void EventManager::TriggerEvent(std::string_view eventName, std::vector<std::any> valueDic) {
    EventInfo info;
    info.Name = std::string(eventName);
    info.ValueList = std::move(valueDic);
    Dispatch(std::move(info));
}

void EventManager::Dispatch(EventInfo info) {
    auto it = m_EventDict.find(info.Name);
    if (it == m_EventDict.end()) return;
    // Everything below works on locals: a listener may even destroy the bus.
    const std::shared_ptr<const CallbackList> snapshot = it->second;
    for (const EventDelegateCallback& callback : *snapshot)
        callback(info);
}

void EventManager::RemoveEvent(std::string_view eventName, const EventDelegateCallback& callBack) {
    auto it = m_EventDict.find(eventName);
    if (it == m_EventDict.end() || !callBack) return;
    const CallbackList& list = *it->second;
    // Searching from the back finds the newest match: removing a from [a, b, a] leaves [a, b].
    auto last = std::find(list.rbegin(), list.rend(), callBack);
    if (last == list.rend()) return;
    // base() points one past the match, so a match at index 2 gives 3 - 1. An index is kept
    // because Writable may swap in a copy, where iterators into the old list are no use.
    const auto index = static_cast<std::size_t>(std::distance(list.begin(), last.base()) - 1);
    CallbackList& writable = Writable(it->second);
    writable.erase(writable.begin() + static_cast<std::ptrdiff_t>(index));
    if (writable.empty()) m_EventDict.erase(it);
}

void EventManager::RemoveAllEvent() {
    // A dispatch under way still finishes, since its snapshot keeps the list alive.
    m_EventDict.clear();
}

std::size_t EventManager::CallbackCount(std::string_view eventName) const {
    auto it = m_EventDict.find(eventName);
    return it == m_EventDict.end() ? 0 : it->second->size();
}

} // namespace pv
