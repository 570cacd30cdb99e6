#pragma once
// Named scenes made by registered builders. Loading is asynchronous: the request returns at once and
// the switch happens at the start of a later frame, when the old scene's nodes (except those kept
// with DontDestroyOnLoad) are destroyed and the builder fills the new scene.

#include "engine/scene/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pv {

struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    float progress = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    using LoadedCallback = std::function<void(Scene&)>;

    SceneManager();

    void Register(const std::string& name, Builder builder);
    bool IsRegistered(const std::string& name) const { return m_builders.count(name) != 0; }

    // Asks for a scene switch; answers null (and logs) when no such scene is registered.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Switches now (used at start-up and by tests).
    bool LoadScene(const std::string& name);

    Scene& ActiveScene() { return *m_active; }
    // Nodes kept across scene loads live under this root.
    Node& PersistentRoot() const { return m_persistent->Root(); }

    // Called for every completed load, after the builder ran.
    void AddSceneLoadedListener(LoadedCallback callback) { m_loadedListeners.push_back(std::move(callback)); }

    // Frame step: performs the switches asked for on an earlier frame.
    void ProcessPending(std::uint64_t frame);
    bool HasPending() const { return !m_pending.empty(); }
    // End of frame: drops old scenes whose nodes have all been destroyed.
    void ReleaseRetired();

private:
    void Switch(const std::string& name);

    std::map<std::string, Builder> m_builders;
    std::unique_ptr<Scene> m_active;
    std::unique_ptr<Scene> m_persistent;
    std::vector<std::unique_ptr<Scene>> m_retired;
    struct Pending {
        std::shared_ptr<AsyncOperation> op;
        std::uint64_t requestedFrame;
    };
    std::vector<Pending> m_pending;
    std::vector<LoadedCallback> m_loadedListeners;
    std::uint64_t m_lastFrame = 0;
};

} // namespace pv
