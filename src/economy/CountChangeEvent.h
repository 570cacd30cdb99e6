#pragma once
// A change notification of the player data: any number of listeners, each told the new value.
//
//     auto handler = SetCountChange::Of(this, &Card::SetThemeChange);
//     PlayerDataModule::Instance().SetThemeChange.Add(handler);
//     ...
//     PlayerDataModule::Instance().SetThemeChange.Remove(SetCountChange::Of(this, &Card::SetThemeChange));
//
// A listener is found again by its owner and method, so its tear-down can make a fresh handler to
// take itself out. A raise calls the listeners present when it began, in the order they came; one
// taken out during the raise (a tile destroyed by an earlier listener) is not called after all.

#include "services/Delegate.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace pv {

using SetCountChange = Delegate<void(int)>;

class CountChangeEvent {
public:
    // An empty handler is ignored; the same handler twice is called twice.
    void Add(SetCountChange handler) {
        if (!handler) return;
        m_entries.push_back({std::move(handler), std::make_shared<bool>(true)});
    }
    // Takes out the latest registration equal to the handler; nothing when there is none.
    void Remove(const SetCountChange& handler) {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (!(it->Handler == handler)) continue;
            *it->Live = false;
            m_entries.erase(std::next(it).base());
            return;
        }
    }
    CountChangeEvent& operator+=(SetCountChange handler) {
        Add(std::move(handler));
        return *this;
    }
    CountChangeEvent& operator-=(const SetCountChange& handler) {
        Remove(handler);
        return *this;
    }

    bool HasSubscribers() const { return !m_entries.empty(); }
    std::size_t Count() const { return m_entries.size(); }

private:
    friend class PlayerDataModule;

    void Invoke(int value) const {
        const std::vector<Entry> snapshot = m_entries;
        for (const Entry& entry : snapshot)
            if (*entry.Live) entry.Handler(value);
    }

    struct Entry {
        SetCountChange Handler;
        std::shared_ptr<bool> Live; // cleared when taken out, also while a raise is running
    };
    std::vector<Entry> m_entries;
};

} // namespace pv
