/*
 * Keeps a tile's picture and label in step with its value and the player's theme; a new value and
 * a theme change both end in the same picture refresh.
 */
#include "core/CardBase.h"

#include "core/CardLabel.h"
#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "services/ExtensionMethod.h"

namespace pv {

// Value is stored first because SetThemeChange looks the picture up by it.
void CardBase::Init(std::int32_t value) {
    Value = value;
    SetThemeChange(PlayerDataModule::Instance().CurrentTheme());
    if (Text* text = m_Text.Get()) text->SetText(CardLabel(value));
}

// Goes through the virtual Init, so an override runs too; 3 becomes 4.
void CardBase::AddLevel() {
    Init(Value + 1);
}

// Without an icon it returns early, leaving the label's visibility as it was.
void CardBase::SetThemeChange(std::int32_t themeId) {
    Image* icon = m_Icon.Get();
    if (!icon) return;
    std::shared_ptr<const Sprite> picture;
    if (DataManager* data = DataManager::Instance()) picture = data->TileFace(themeId, Value);
    const bool shown = picture && !picture->IsMissing();
    icon->SetSprite(picture);
    ExtensionMethod::SafeSetActive(icon->GetNode(), shown);
    // The pictures carry their number; the label stands in only where a picture is missing.
    if (Text* text = m_Text.Get()) ExtensionMethod::SafeSetActive(text->GetNode(), !shown);
}

void CardBase::Awake() {
    PlayerDataModule::Instance().SetThemeChange.Add(SetCountChange::Of(this, &CardBase::SetThemeChange));
}

// Pairs with Awake, naming the same object and method.
void CardBase::OnDestroy() {
    PlayerDataModule::Instance().SetThemeChange.Remove(SetCountChange::Of(this, &CardBase::SetThemeChange));
}

} // namespace pv
