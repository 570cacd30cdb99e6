#include "shell/SaveNotice.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "shell/GameManager.h"
#include "shell/GameSceneManager.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"

namespace pv {
namespace {

const Logger kLog{"SaveNotice"};

const char* StoreName(SaveNotice::Store store) {
    return store == SaveNotice::Store::Preferences ? "preferences" : "level results";
}

} // namespace

void SaveNotice::SavingFailed(Store store) {
    const bool wasFailing = !s_failing.empty();
    if (!s_failing.insert(store).second) return;
    // The store said why in its own line; this one only says who hears of it.
    kLog.Debug("saving the {} fails; the player is told {}", StoreName(store),
               wasFailing ? "already" : "now");
    if (!wasFailing) Show(LocalizationKeys::SaveFailed);
}

void SaveNotice::SavingWorks(Store store) {
    if (s_failing.erase(store) == 0) return;
    kLog.Debug("saving the {} works again", StoreName(store));
}

void SaveNotice::DataRepaired() {
    if (s_toldRepaired) return;
    s_toldRepaired = true;
    Show(LocalizationKeys::SaveRepaired);
}

bool SaveNotice::Failing() {
    return !s_failing.empty();
}

void SaveNotice::Reset() {
    s_failing.clear();
    s_toldRepaired = false;
    s_waiting.clear();
    s_polling = false;
}

bool SaveNotice::CanShow() {
    // Over a scene that stays, in the player's language: not before the texts are loaded, and not
    // in the moment a scene switch would sweep the toast away.
    if (!GameManager::Instance()) return false;
    if (!LocalizationManager::CheckInstance() || !LocalizationManager::Instance().IsLoaded()) return false;
    return !GameSceneManager::CheckInstance() || !GameSceneManager::Instance().IsLoadScene;
}

void SaveNotice::Show(const char* key) {
    s_waiting.emplace_back(key);
    ShowWaiting();
}

void SaveNotice::ShowWaiting() {
    if (s_waiting.empty()) return;
    if (CanShow()) {
        const std::vector<std::string> keys = std::move(s_waiting);
        s_waiting.clear();
        for (const std::string& key : keys)
            GameManager::Instance()->ShowMessage(LocalizationManager::Instance().GetValue(key).value_or(key));
        return;
    }
    // Asked again every frame until the game can show it; a run that ends first drops it.
    if (s_polling) return;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    s_polling = true;
    engine->Queue().Post([] {
        s_polling = false;
        ShowWaiting();
    });
}

} // namespace pv
