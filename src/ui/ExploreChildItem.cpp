/*
 * Fills a recycled cell for one level and starts that level on a tap. Refresh stores Level and
 * IsLock, which OnClick reads later, so a reused cell acts for the level it shows now.
 */
#include "ui/ExploreChildItem.h"

#include "audio/AudioModule.h"
#include "core/GameController.h"
#include "economy/PlayerDataModule.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <string>

namespace pv {

void ExploreChildItem::Refresh(int Index, int CurLevel) {
    Level = Index;
    if (Text* text = LevelText.Get()) text->SetText(std::to_string(Index + 1));
    // With CurLevel 5, indices 0 to 5 are playable and 6 is not.
    IsLock = Index <= CurLevel;
    if (Node* n = LockParent.Get()) n->SetActive(IsLock);
    if (Node* n = NoLockParent.Get()) n->SetActive(!IsLock);
    if (Image* image = Background.Get()) image->SetSprite(IsLock ? LockSprite : NoLockSprite);
    // Stars are left as they were on a locked cell; the template keeps them under LockParent,
    // hidden just above.
    if (!IsLock) return;
    const LevelData* record = PlayerDataModule::Instance().GetLevelData(Level);
    const int stars = record ? record->Star : 0;
    // Two stars light the first two entries; a level without a record lights none.
    for (std::size_t k = 1; k <= StarList.size(); ++k)
        if (Node* star = StarList[k - 1].Get()) star->SetActive(stars >= static_cast<int>(k));
}

void ExploreChildItem::Start() {
    if (Button* button = LevelButton.Get()) button->onClick.AddListener([this] { OnClick(); });
}

void ExploreChildItem::OnClick() {
    AudioModule::Instance().PlayAudioEffect("click");
    if (!IsLock) return;
    UIManager::Instance().CloseUI(UIPath::ExplorePanel);
    if (GameController* game = GameController::Instance()) game->Load(Level);
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::LevelCellClick, std::to_string(Level));
}

} // namespace pv
