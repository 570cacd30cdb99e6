#pragma once
// A one-line text entry field. A tap focuses it; typed text arrives through TextInput; Enter, a
// press elsewhere, another field taking the focus or disabling the field ends the edit.
//
//     auto* field = node->AddComponent<InputField>();   // with an Image on the node to be tappable
//     field->SetTextComponent(label);                   // a Text child that shows the value
//     field->SetPlaceholder(hint);                      // shown while the value is empty
//     field->SetCharacterLimit(20);                     // code points; 0 for none
//     field->onValueChanged.AddListener([](const std::string& v) { ... });
//     field->onEndEdit.AddListener([](const std::string& v) { Save(v); });
//
// The label is updated before onValueChanged runs, so listeners see it showing the new value (and
// may rewrite it). Control characters are dropped; the label shows the value without rich text.

#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

#include <string>

namespace pv {

class Text;

class InputField : public Component {
public:
    InputField();

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return m_text; }
    // Cut to the character limit; onValueChanged runs when the value changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int CharacterLimit() const { return m_characterLimit; }
    // Negative counts as 0 (no limit); a shorter limit cuts the current value.
    void SetCharacterLimit(int limit);

    Text* TextComponent() const { return m_label.Get(); }
    void SetTextComponent(Text* label);
    Node* Placeholder() const { return m_placeholder.Get(); }
    void SetPlaceholder(Node* placeholder);

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    bool IsFocused() const { return m_focused; }
    void ActivateInputField();
    // Ends the edit (onEndEdit runs) when the field has the focus.
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;
    void Update() override;
    void OnDisable() override;

private:
    bool Apply(std::string text, bool notify);
    void UpdateLabel();

    std::string m_text;
    int m_characterLimit = 0;
    ComponentRef<Text> m_label;
    NodeRef m_placeholder;
    bool m_interactable = true;
    bool m_focused = false;
};

} // namespace pv
