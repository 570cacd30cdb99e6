/*
 * Shows one tile set as a cell and keeps its mark in step with the player's current theme. Init
 * binds the cell to a set; a click stores that set's id and raises the refresh event, and each
 * registered cell, the clicked one included, compares the stored id with its own.
 */
#include "ui/ThemeChildItem.h"

#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "engine/res/Resources.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"

#include <string>

namespace pv {

std::string ThemeChildItem::PreviewKey(int themeId) {
    // Ids count from 0 but picture names from 1, so id 0 gives theme_1.
    return "Textures/Theme/theme_" + std::to_string(themeId + 1);
}

void ThemeChildItem::Init(int id) {
    themeId = id;
    ShowSelected();
    if (Image* icon = LevelIcon.Get())
        if (auto sprite = DataManager::GetPicture(PreviewKey(id), kPreviewPixels))
            icon->SetSprite(std::move(sprite));
    // The flag keeps a repeated Init from adding a second listener; OnClick reads themeId when
    // clicked, so the new id still applies.
    if (Button* button = LevelButton.Get(); button && !m_wired) {
        m_wired = true;
        button->onClick.AddListener([this] { OnClick(); });
    }
}

void ThemeChildItem::Start() {
    EventManager::Instance().RegisterEvent(RefreshEvent,
                                           EventDelegateCallback::Of(this, &ThemeChildItem::OnRefresh));
    m_registered = true;
}

void ThemeChildItem::OnDestroy() {
    if (m_registered && EventManager::CheckInstance())
        EventManager::Instance().RemoveEvent(RefreshEvent,
                                             EventDelegateCallback::Of(this, &ThemeChildItem::OnRefresh));
    m_registered = false;
}

void ThemeChildItem::OnClick() {
    // Stored before the event is raised, because the handlers read CurrentTheme.
    PlayerDataModule::Instance().SetCurrentTheme(themeId);
    EventManager::Instance().TriggerEvent(RefreshEvent);
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::SelectThemeButtonClick, std::to_string(themeId));
}

void ThemeChildItem::OnRefresh(const EventInfo&) {
    ShowSelected();
}

void ThemeChildItem::ShowSelected() {
    if (Image* mark = LevelSelect.Get())
        mark->GetNode()->SetActive(PlayerDataModule::Instance().CurrentTheme() == themeId);
}

} // namespace pv
