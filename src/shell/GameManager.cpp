#include "shell/GameManager.h"

namespace pv {

GameManager* GameManager::Instance() {
    return s_instance.Get();
}

void GameManager::Awake() {
    s_instance = this;
    // It outlives the loading scene: the game scene reads it after the switch.
    GetNode()->DontDestroyOnLoad();
}

void GameManager::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<GameManager>();
}

} // namespace pv
