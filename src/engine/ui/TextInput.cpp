/*
 * Queues key events for the one owner holding focus, until Take hands them over. Moving or giving
 * up focus empties the queue, so one field never gets what was typed for another. Nothing here
 * locks, so calls must share a thread.
 */
#include "engine/ui/TextInput.h"

#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"TextInput"};
// A field that stopped taking input must not let the queue grow without end.
constexpr std::size_t kMaxPending = 1024;
} // namespace

TextInput& TextInput::Shared() {
    static TextInput input;
    return input;
}

void TextInput::Push(Event e) {
    if (!m_focus) return;
    // When full, the oldest events stay and new ones are lost, logged once until Take or a new
    // focus resets the flag.
    if (m_pending.size() >= kMaxPending) {
        if (!m_warnedFull) kLog.Debug("{} key events waiting; dropping the rest", kMaxPending);
        m_warnedFull = true;
        return;
    }
    m_pending.push_back(std::move(e));
}

void TextInput::Type(std::string_view utf8) {
    if (!utf8.empty()) Push({Event::Kind::Text, std::string(utf8)});
}
void TextInput::Backspace() {
    Push({Event::Kind::Backspace, {}});
}
void TextInput::Enter() {
    Push({Event::Kind::Enter, {}});
}

void TextInput::Focus(const void* owner) {
    // Focusing the current owner again keeps its waiting events.
    if (m_focus == owner) return;
    m_focus = owner;
    m_pending.clear();
    m_warnedFull = false;
}

void TextInput::Blur(const void* owner) {
    if (m_focus != owner || !owner) return;
    m_focus = nullptr;
    m_pending.clear();
}

std::vector<TextInput::Event> TextInput::Take(const void* owner) {
    std::vector<Event> out;
    if (!owner || owner != m_focus) return out;
    out.swap(m_pending);
    m_warnedFull = false;
    return out;
}

} // namespace pv
