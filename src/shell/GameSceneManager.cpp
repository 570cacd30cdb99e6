#include "shell/GameSceneManager.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Screen.h"
#include "shell/GameManager.h"
#include "ui/UIManager.h"

namespace pv {
namespace {

constexpr Logger kLog{"GameSceneManager"};

// Stops the animations of a subtree, node by node and component by component, without finishing
// them: nothing an old scene started may complete into the new one.
void KillAnimations(Node& node, TweenManager& tweens) {
    tweens.KillTarget(&node);
    for (const auto& component : node.Components())
        tweens.KillTarget(component.get());
    for (const auto& child : std::vector<std::shared_ptr<Node>>(node.Children()))
        KillAnimations(*child, tweens);
}

} // namespace

void GameSceneManager::LoadScene(std::string SceneName, std::function<void()> Callback) {
    if (IsLoadScene || SceneName == currentSceneName) return;
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        kLog.Error("LoadScene '{}': no GameManager to run the switch on", SceneName);
        return;
    }
    if (!Engine::Current().Scenes().IsRegistered(SceneName)) {
        kLog.Error("LoadScene '{}': no such scene", SceneName);
        return;
    }
    // The first step runs at once: the name is recorded and later requests are dropped before
    // this call returns. A GameManager that cannot run routines (inactive) changes nothing.
    manager->StartCoroutine(Load(std::move(SceneName), std::move(Callback)));
}

Routine GameSceneManager::Load(std::string SceneName, std::function<void()> Callback) {
    currentSceneName = SceneName;
    IsLoadScene = true;
    Engine& engine = Engine::Current();
    const std::weak_ptr<Node> oldRoot = engine.Scenes().ActiveScene().RootShared();
    const auto operation = engine.Scenes().LoadSceneAsync(SceneName);
    if (!operation) {
        IsLoadScene = false;
        co_return;
    }
    // The clean-up runs inside the switch itself, before the new scene's objects start: the game
    // screen's opening animations must not be killed, nor the windows it opens closed.
    operation->completed.push_back(
        [this, oldRoot, Callback](AsyncOperation&) { SceneLoaded(oldRoot, Callback); });
    // The frame holds the operation; the predicate only looks at it. (A capture with a destructor in
    // an awaited temporary is destroyed twice by g++ 12.)
    const AsyncOperation* pending = operation.get();
    co_await WaitUntil([pending] { return pending->isDone; });
    co_await WaitForSeconds(kSettleSeconds);
    IsLoadScene = false;
}

void GameSceneManager::SceneLoaded(const std::weak_ptr<Node>& oldRoot,
                                   const std::function<void()>& Callback) {
    Engine& engine = Engine::Current();
    TweenManager& tweens = engine.Tweens();
    // The old scene is on its way out and the kept objects stay; the new scene is left alone.
    if (const auto old = oldRoot.lock()) KillAnimations(*old, tweens);
    KillAnimations(engine.Scenes().PersistentRoot(), tweens);
    // Memory of the old scene goes back as its nodes are torn down at the end of this frame; there
    // is no collector to ask.
    UIManager::Instance().SceneChanged();
    if (Callback) Callback();
    // Touch positions arrive in window points, so the share of the screen is taken in points too.
    const int threshold = static_cast<int>(Screen::Height()) / kDragThresholdDivisor;
    engine.Pointer().SetDragThreshold(static_cast<float>(threshold));
}

} // namespace pv
