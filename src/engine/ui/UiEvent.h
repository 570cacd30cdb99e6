#pragma once
// A list of callbacks an interface element calls when something happens to it (a button's click,
// a scroll view's movement, a text field's edit).
//
//     int id = button->onClick.AddListener([] { Open(); });
//     button->onClick.RemoveListener(id);
//     scroll->onValueChanged.RemoveAllListeners();
//
// Callbacks run in the order they were added. A callback may add or remove listeners: one added
// during a call waits for the next call, one removed during a call is not called after.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pv {

template <class... Args> class UiEvent {
public:
    using Callback = std::function<void(Args...)>;

    // Answers an id for RemoveListener; 0 (and nothing added) for an empty callback.
    int AddListener(Callback callback) {
        if (!callback) return 0;
        const int id = ++m_nextId;
        m_listeners.push_back({id, std::make_shared<Callback>(std::move(callback))});
        return id;
    }
    void RemoveListener(int id) {
        m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                         [id](const Entry& e) { return e.first == id; }),
                          m_listeners.end());
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    std::size_t ListenerCount() const { return m_listeners.size(); }

    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = m_listeners;
        for (const auto& entry : snapshot) {
            const bool live = std::any_of(m_listeners.begin(), m_listeners.end(),
                                          [&](const Entry& e) { return e.first == entry.first; });
            if (live) (*entry.second)(args...);
        }
    }

private:
    using Entry = std::pair<int, std::shared_ptr<Callback>>;
    std::vector<Entry> m_listeners;
    int m_nextId = 0;
};

} // namespace pv
