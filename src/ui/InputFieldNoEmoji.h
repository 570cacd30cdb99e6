#pragma once
// Keeps emoji and other characters the game's font cannot draw out of the text an input field
// shows: on every change of the field, the filtered value is written to `m_Text` (the field's own
// value stays as typed).
//
// Removed, in this order: characters outside the Basic Multilingual Plane (emoji among them),
// private-use characters, unassigned code points and the dingbats U+2702 to U+27B0. The engine has
// no Unicode database, so "unassigned" covers the code points that can never be assigned (the
// noncharacters U+FDD0 to U+FDEF and U+xxFFFE / U+xxFFFF).

#include "engine/scene/Component.h"

#include <array>
#include <string>
#include <string_view>

namespace pv {

class InputField;
class Text;

class InputFieldNoEmoji : public Component {
public:
    ComponentRef<InputField> m_Input;
    // The character classes removed, named as the patterns of the filter.
    const std::array<const char*, 4> patten{"\\p{Cs}", "\\p{Co}", "\\p{Cn}", "[\\u2702-\\u27B0]"};
    ComponentRef<Text> m_Text;

    void Start() override;
    void OnDestroy() override;

    // `text` without the characters above.
    static std::string Filter(std::string_view text);

private:
    void OnValueChanged();
    int m_listener = 0;
};

} // namespace pv
