#pragma once
// The string-keyed event bus. Listeners register an owner's method under a name and take the same
// method out again when they go; a raise calls the name's listeners in the order they registered.
//
// A dispatch calls the list as it stood when the raise began: a listener that registers or removes
// callbacks (for this name or any other) changes only later raises. Unknown names, empty names and
// empty callbacks are ignored. An exception from a listener ends the dispatch and reaches the raiser.

#include "services/EventDelegateCallback.h"
#include "services/EventInfo.h"
#include "services/Singleton.h"

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class EventManager : public Singleton<EventManager> {
public:
    // Appends; the same callback twice runs twice per raise.
    void RegisterEvent(std::string_view eventName, EventDelegateCallback callback);
    // One value, or none (every game event is raised with none).
    void TriggerEvent(std::string_view eventName, std::any value = {});
    // A list of values, handed on as EventInfo::ValueList.
    void TriggerEvent(std::string_view eventName, std::vector<std::any> valueDic);
    // Takes out the last registration equal to the callback.
    void RemoveEvent(std::string_view eventName, const EventDelegateCallback& callBack);
    void RemoveAllEvent();

    // How many registrations the name has (0 when it has no entry).
    std::size_t CallbackCount(std::string_view eventName) const;
    bool HasEvent(std::string_view eventName) const {
        return m_EventDict.find(eventName) != m_EventDict.end();
    }

private:
    using CallbackList = std::vector<EventDelegateCallback>;

    // A dispatch holds the list it began with; a change while one is running makes a new list.
    static CallbackList& Writable(std::shared_ptr<CallbackList>& list);
    void Dispatch(EventInfo info);

    std::map<std::string, std::shared_ptr<CallbackList>, std::less<>> m_EventDict;
};

} // namespace pv
