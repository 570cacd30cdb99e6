/*
 * Holds the value of a text field and edits it at its end while the field has the focus. Each
 * change goes through Apply, which cleans and limits the text, updates the label and then tells
 * the listeners. A click takes the shared TextInput focus; from then on Update checks once per
 * frame whether the edit should end and, if not, applies the queued typing events. All ways of
 * ending an edit lead to DeactivateInputField.
 */
#include "engine/ui/InputField.h"

#include "engine/base/Utf8.h"
#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

namespace pv {
namespace {

bool IsControl(char32_t c) {
    // Covers the ASCII and C1 control ranges, including tab and line breaks, and the Unicode line
    // and paragraph separators, which would break a one-line field.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

} // namespace

InputField::InputField() {
    ListenPointer({PointerEventType::Click, PointerEventType::Down});
}

bool InputField::Apply(std::string text, bool notify) {
    // Keep whole, valid code points only, within the limit.
    std::vector<char32_t> cps = utf8::Decode(text);
    if (m_characterLimit > 0 && cps.size() > static_cast<std::size_t>(m_characterLimit))
        cps.resize(static_cast<std::size_t>(m_characterLimit));
    std::string clean = utf8::Encode(cps);
    // The comparison comes after the cut, so with a limit of 3, typing "d" after "abc" changes
    // nothing and runs no listener.
    if (clean == m_text) return false;
    m_text = std::move(clean);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(m_text);
    return true;
}

void InputField::SetText(std::string text) {
    Apply(std::move(text), true);
}
void InputField::SetTextWithoutNotify(std::string text) {
    Apply(std::move(text), false);
}

void InputField::SetCharacterLimit(int limit) {
    m_characterLimit = limit > 0 ? limit : 0;
    // Running the current value through Apply cuts it to the new limit, and listeners hear of it
    // only if it got shorter.
    Apply(m_text, true);
}

void InputField::SetTextComponent(Text* label) {
    m_label = label;
    if (label) label->SetRichText(false); // typed angle brackets are text, not markup
    UpdateLabel();
}

void InputField::SetPlaceholder(Node* placeholder) {
    m_placeholder = placeholder;
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Text* label = m_label.Get()) label->SetText(m_text);
    if (Node* hint = m_placeholder.Get()) hint->SetActive(m_text.empty());
}

void InputField::SetInteractable(bool on) {
    m_interactable = on;
    if (!on) DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (!m_interactable || !IsActiveAndEnabled() || !CanvasGroup::IsInteractable(GetNode())) return;
    TextInput::Shared().Focus(this);
    m_focused = true;
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before the listeners run, so a listener that ends the edit again returns at the
    // check above and onEndEdit runs once per edit.
    m_focused = false;
    TextInput::Shared().Blur(this);
    onEndEdit.Invoke(m_text);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::Update() {
    if (!m_focused) return;
    TextInput& input = TextInput::Shared();
    // The shared input holds the current focus, so a field learns that it lost it by asking here.
    if (input.Focused() != this) { // another field took over
        DeactivateInputField();
        return;
    }
    // A press anywhere else ends the edit, as tapping outside a field does on a phone.
    const PointerRouter& router = Engine::Current().Pointer();
    if (router.IsPressed()) {
        Node* press = router.Data().pointerPress.Get();
        // A press that hit no node also counts as elsewhere, while one on a child, such as the
        // label, keeps the edit going.
        if (!press || (press != GetNode() && !press->IsChildOf(GetNode()))) {
            DeactivateInputField();
            return;
        }
    }
    for (auto& e : input.Take(this)) {
        switch (e.kind) {
        case TextInput::Event::Kind::Text: {
            std::vector<char32_t> typed = utf8::Decode(e.text);
            std::vector<char32_t> cps = utf8::Decode(m_text);
            for (char32_t c : typed)
                if (!IsControl(c)) cps.push_back(c);
            Apply(utf8::Encode(cps), true);
            break;
        }
        case TextInput::Event::Kind::Backspace: {
            std::vector<char32_t> cps = utf8::Decode(m_text);
            // Removes one whole code point, however many bytes it takes in UTF-8. A letter
            // followed by a separate combining accent loses just the accent.
            if (!cps.empty()) cps.pop_back();
            Apply(utf8::Encode(cps), true);
            break;
        }
        case TextInput::Event::Kind::Enter:
            DeactivateInputField();
            // Events taken after Enter in the same batch are dropped, as the edit is over.
            return;
        }
        // Apply runs onValueChanged, and a listener there may disable the field or end the edit;
        // the remaining events must not change the value after that.
        if (!m_focused) return; // a listener ended the edit
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
}

} // namespace pv
