/*
 * Strips unwanted characters from a displayed text by decoding it to code points, dropping one
 * class per pass and encoding the rest in their old order. Start hooks the filter to the input
 * field and OnDestroy unhooks it.
 */
#include "ui/InputFieldNoEmoji.h"

#include "engine/base/Utf8.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <vector>

namespace pv {
namespace {

bool Surrogate(char32_t c) { // \p{Cs}: as UTF-16 holds it, anything beyond the BMP
    // U+1F600 goes here, being above 0xFFFF.
    return c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF);
}
bool PrivateUse(char32_t c) { // \p{Co}
    return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}
bool Unassigned(char32_t c) { // \p{Cn}, as far as it can be known without the Unicode database
    // The mask ignores the lowest bit, so U+FFFE and U+FFFF both match.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}
bool Dingbat(char32_t c) {
    // Both ends are included: U+2702 goes, U+2701 stays.
    return c >= 0x2702 && c <= 0x27B0;
}

} // namespace

std::string InputFieldNoEmoji::Filter(std::string_view text) {
    std::vector<char32_t> cps = utf8::Decode(text);
    for (bool (*removes)(char32_t) : {Surrogate, PrivateUse, Unassigned, Dingbat}) {
        std::vector<char32_t> kept;
        kept.reserve(cps.size());
        for (char32_t c : cps)
            if (!removes(c)) kept.push_back(c);
        cps = std::move(kept);
    }
    return utf8::Encode(cps);
}

void InputFieldNoEmoji::Start() {
    m_Input = GetNode()->GetComponent<InputField>();
    if (InputField* field = m_Input.Get()) {
        const ComponentRef<InputFieldNoEmoji> self(this);
        m_listener = field->onValueChanged.AddListener([self](const std::string&) {
            if (InputFieldNoEmoji* filter = self.Get()) filter->OnValueChanged();
        });
    }
}

void InputFieldNoEmoji::OnDestroy() {
    if (InputField* field = m_Input.Get()) field->onValueChanged.RemoveListener(m_listener);
}

void InputFieldNoEmoji::OnValueChanged() {
    // Filters what m_Text shows at that moment, not the string sent with the event.
    if (Text* text = m_Text.Get()) text->SetText(Filter(text->GetText()));
}

} // namespace pv
