#include "shell/LoadPanel.h"

#include "audio/SettingModule.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "platform/HostFacilities.h"
#include "shell/GameManager.h"
#include "shell/GameSceneManager.h"
#include "text/LocalizationManager.h"

namespace pv {
namespace {
constexpr Logger kLog{"LoadPanel"};
} // namespace

void LoadPanel::Start() {
    PlayerDataModule::Instance();
    SettingModule::Instance();
    if (GameManager* manager = GameManager::Instance())
        manager->Init();
    else
        kLog.Error("no GameManager: the first-launch record is not written");
    ShowBackground();
    SelectLanguage();
    LoadCashTable();
    RunBar();
}

void LoadPanel::ShowBackground() {
    Image* background = ThemeBackground.Get();
    if (!background) return;
    DataManager* catalogue = DataManager::Instance();
    if (!catalogue) {
        kLog.Error("no asset catalogue: the loading screen shows no background picture");
        return;
    }
    const int theme = PlayerDataModule::Instance().BackgroundTheme();
    // Decoded off the main thread: the first frame shows the bar over the plain backdrop colour, and
    // the picture comes a few frames later. Without the picture the backdrop stays.
    catalogue->LoadBackgroundAsync(theme, [target = ThemeBackground](std::shared_ptr<const Sprite> picture) {
        Image* image = target.Get();
        if (!picture || !image) return;
        image->SetSprite(std::move(picture));
        image->SetColor(Color::White());
    });
}

void LoadPanel::SelectLanguage() {
    LocalizationManager& texts = LocalizationManager::Instance();
    texts.LoadTable();
    const GameManager* manager = GameManager::Instance();
    if (!manager || !manager->Host()) {
        kLog.Error("no host to name the system language; the stored one stays");
        return;
    }
    const std::string language = manager->Host()->SystemLanguage();
    kLog.Debug("system language {}", language);
    texts.SetLanguage(language);
}

void LoadPanel::LoadCashTable() {
    const std::string stored = PlayerPrefsUtil::GetString(GameDefine::CashData);
    if (stored.empty()) {
        DataManager::UpdateCashConfig(-1);
        return;
    }
    if (DataManager::InitCash(stored)) return;
    // A damaged stored table is read again from the resource, in the version the player had.
    DataManager::UpdateCashConfig(PlayerDataModule::Instance().BalanceConfig());
}

void LoadPanel::RunBar() {
    Image* bar = SliderImage.Get();
    if (!bar) {
        kLog.Error("no loading bar; the game scene loads at once");
        GameSceneManager::Instance().LoadScene(GameSceneManager::GameScene, nullptr);
        return;
    }
    bar->SetFillAmount(0);
    Tweens::FillAmount(bar, 1.0f, kFillSeconds)->OnComplete([] {
        const auto load = [] {
            GameSceneManager::Instance().LoadScene(GameSceneManager::GameScene, nullptr);
        };
        // The game screen is built from pictures decoded while the bar filled: none is decoded then.
        if (DataManager* catalogue = DataManager::Instance())
            catalogue->WhenPreloaded(load);
        else
            load();
    });
}

} // namespace pv
