/*
 * Builds the sector's label once, in Start, so Data must be set before then.
 */
#include "economy/TurntableItem.h"

#include "economy/PlayerDataModule.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/SceneParts.h"

#include <string>

#include <fmt/format.h>

namespace pv {

void TurntableItem::Start() {
    using SceneParts::SetActive;
    std::string label = fmt::format("+{}", Data.count);
    if (Data.type == TurntableType::Money) {
        const bool cash = PlayerDataModule::Instance().ShowBalance();
        SetActive(MoneyImage2, cash);
        SetActive(IconImage, !cash);
        // With the cash balance shown a count of 5 reads "+$5"; otherwise the text is fixed and
        // ignores Data.count.
        label = cash ? "+$" + std::to_string(Data.count) : std::string("+100");
    }
    if (Text* text = CountText.Get()) text->SetText(label);
}

} // namespace pv
