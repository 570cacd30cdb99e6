#include "core/CardBase.h"

#include "core/CardLabel.h"
#include "economy/DataManager.h"

namespace pv {

void CardBase::Init(std::int32_t value) {
    Value = value;
    SetThemeChange(0);
    if (Text* text = m_Text.Get()) text->SetText(CardLabel(value));
}

void CardBase::AddLevel() {
    Init(Value + 1);
}

void CardBase::SetThemeChange(std::int32_t themeId) {
    Image* icon = m_Icon.Get();
    if (!icon) return;
    std::shared_ptr<const Sprite> picture;
    if (const DataManager* data = DataManager::Instance()) {
        const auto theme = data->CardIconDict.find(themeId);
        if (theme != data->CardIconDict.end() && Value >= 1 &&
            static_cast<std::size_t>(Value) <= theme->second.size())
            picture = theme->second[static_cast<std::size_t>(Value) - 1];
    }
    icon->SetSprite(picture);
    Node* node = icon->GetNode();
    if (node->ActiveSelf() != static_cast<bool>(picture)) node->SetActive(static_cast<bool>(picture));
}

void CardBase::OnDestroy() {}

} // namespace pv
