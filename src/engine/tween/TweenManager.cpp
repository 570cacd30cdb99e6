#include "engine/tween/TweenManager.h"

namespace pv {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;
void TweenManager::Update(float, float) {}
int TweenManager::KillTarget(const void*, bool) { return 0; }
std::size_t TweenManager::ActiveCount() const { return 0; }

} // namespace pv
