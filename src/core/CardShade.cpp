/*
 * Keeps a tile's mask image in step with the player's tile set. Enabling applies the current set
 * and then subscribes, which picks up a change made while disabled; disabling removes the same
 * callback. Without a catalogue, image or picture the mask stays as it is.
 */
#include "core/CardShade.h"

#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"

namespace pv {

void CardShade::OnEnable() {
    PlayerDataModule& player = PlayerDataModule::Instance();
    SetThemeChange(player.CurrentTheme());
    player.SetThemeChange.Add(SetCountChange::Of(this, &CardShade::SetThemeChange));
}

void CardShade::OnDisable() {
    PlayerDataModule::Instance().SetThemeChange.Remove(SetCountChange::Of(this, &CardShade::SetThemeChange));
}

void CardShade::SetThemeChange(std::int32_t themeId) {
    DataManager* catalogue = DataManager::Instance();
    Image* image = GetNode()->GetComponent<Image>();
    if (!catalogue || !image) return;
    auto shape = catalogue->GetCardMaskSprite(themeId);
    if (shape && !shape->IsMissing()) image->SetSprite(std::move(shape));
}

} // namespace pv
