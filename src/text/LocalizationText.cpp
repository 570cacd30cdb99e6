/*
 * Looks a key up and writes the result to the Text beside it. Start and both SetKey overloads end
 * in Show, which reads FormatArgs as last stored, so a plain SetKey() repeats the earlier
 * arguments.
 */
#include "text/LocalizationText.h"

#include "engine/base/Log.h"
#include "engine/ui/Text.h"
#include "text/LocalizationManager.h"

namespace pv {
namespace {

const Logger log{"LocalizationText"};

} // namespace

void LocalizationText::Start() {
    SetKey();
}

void LocalizationText::SetKey() {
    if (KeyString.empty()) return;
    Show();
}

void LocalizationText::SetKey(std::vector<FormatArg> format) {
    FormatArgs = std::move(format);
    if (KeyString.empty()) return;
    Show();
}

void LocalizationText::Show() {
    Node* owner = GetNode();
    Text* text = owner ? owner->GetComponent<Text>() : nullptr;
    if (!text) {
        log.Error("{} has no text element to show {}", owner ? owner->Name() : "a detached component",
                  KeyString);
        return;
    }
    auto value = LocalizationManager::Instance().GetValue(KeyString);
    if (!value) return;
    // Without arguments the text goes out untouched, so a literal {0} stays visible; a stored but
    // empty list still goes through FormatText.
    if (!FormatArgs) {
        text->SetText(std::move(*value));
        return;
    }
    FormattedText formatted = FormatText(*value, *FormatArgs);
    if (!formatted.complete)
        log.Error("{} has a placeholder {{{}}} but only {} arguments were given", KeyString,
                  formatted.firstMissing, FormatArgs->size());
    text->SetText(std::move(formatted.text));
}

} // namespace pv
