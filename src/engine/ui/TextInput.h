#pragma once
// Typed text on its way from the platform backend to the text field being edited. Backends feed it
// from their keyboard events; the focused InputField takes what arrived once a frame. While nothing
// has focus, input is dropped.
//
//     // backend, on its text and key events:
//     TextInput::Shared().Type(utf8);  TextInput::Shared().Backspace();  TextInput::Shared().Enter();
//     if (TextInput::Shared().Active()) StartPlatformTextEntry();   // e.g. an on-screen keyboard

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class TextInput {
public:
    struct Event {
        enum class Kind { Text, Backspace, Enter };
        Kind kind = Kind::Text;
        std::string text; // UTF-8, Text only
    };

    static TextInput& Shared();

    // --- backends ---
    void Type(std::string_view utf8);
    void Backspace();
    void Enter();
    // A field is being edited.
    bool Active() const { return m_focus != nullptr; }

    // --- text fields ---
    void Focus(const void* owner);
    // Only the owner of the focus can give it up.
    void Blur(const void* owner);
    const void* Focused() const { return m_focus; }
    // What arrived since the last call, for the focused owner only (empty for anyone else).
    std::vector<Event> Take(const void* owner);

private:
    void Push(Event e);

    const void* m_focus = nullptr;
    std::vector<Event> m_pending;
    bool m_warnedFull = false;
};

} // namespace pv
