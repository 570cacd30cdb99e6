#pragma once
// Switches between the game's scenes. A switch runs on the GameManager's kept object: the new scene
// replaces the old one, then every animation still running is stopped without finishing, the
// windows of the old scene go, the caller's callback runs, and for half a second after that no
// other switch is taken. Requests in that time, or for the scene already current, are dropped.
//
//     GameSceneManager::Instance().LoadScene(GameSceneManager::GameScene, nullptr);

#include "engine/time/Routine.h"
#include "services/Singleton.h"

#include <functional>
#include <memory>
#include <string>

namespace pv {

class Node;

class GameSceneManager : public Singleton<GameSceneManager> {
public:
    // The scenes by the names the code asks for.
    static constexpr const char* LoadingScene = "Loading";
    static constexpr const char* GameScene = "Game";
    static constexpr const char* HomeScene = "Home";
    // How long after a switch further requests are still dropped, seconds of game time.
    static constexpr float kSettleSeconds = 0.5f;
    // A drag starts after the finger moved this share of the screen height.
    static constexpr int kDragThresholdDivisor = 50;

    // True from the start of a switch until the settle time after it has passed.
    bool IsLoadScene = false;

    // Switches to `SceneName`, then runs `Callback` (may be empty). Ignored while a switch is under
    // way, for the scene already current, and (one log line) for a scene nobody registered or when
    // there is no GameManager to run the switch on.
    void LoadScene(std::string SceneName, std::function<void()> Callback);

    // The scene last asked for; empty until the first request (the first scene is never recorded).
    const std::string& GetCurrentSceneName() const { return currentSceneName; }

private:
    Routine Load(std::string SceneName, std::function<void()> Callback);
    // What runs the moment the new scene is in, before any of its objects has had a frame.
    void SceneLoaded(const std::weak_ptr<Node>& oldRoot, const std::function<void()>& Callback);

    std::string currentSceneName;
};

} // namespace pv
