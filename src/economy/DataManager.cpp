#include "economy/DataManager.h"

namespace pv {

DataManager* DataManager::Instance() {
    return s_instance.Get();
}

void DataManager::Awake() {
    s_instance = this;
    // Made with the start-up scene and used by every scene after it.
    GetNode()->DontDestroyOnLoad();
}

void DataManager::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<DataManager>();
}

} // namespace pv
