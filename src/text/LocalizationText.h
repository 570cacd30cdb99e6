#pragma once
// Fills the Text element on its node from a table key, in the selected language, on its first
// frame and whenever SetKey runs again:
//
//     auto* title = node->AddComponent<LocalizationText>();
//     title->KeyString = LocalizationKeys::LevelTitle;   // "Level {0}"
//     title->SetKey({levelId + 1});                        // "Level 12", and again on every SetKey()
//
// When the key has no text in the selected language the element keeps what it shows, so a label
// never goes blank because one translation is missing (the lookup says so in the log).

#include "engine/scene/Component.h"
#include "text/FormatArg.h"

#include <optional>
#include <string>
#include <vector>

namespace pv {

class LocalizationText : public Component {
public:
    std::string KeyString;
    // The values for the text's placeholders; none until SetKey is given some.
    std::optional<std::vector<FormatArg>> FormatArgs;

    void Start() override;

    void SetKey();
    // Keeps the arguments for later SetKey() calls even while the key is empty.
    void SetKey(std::vector<FormatArg> format);

private:
    void Show();
};

} // namespace pv
