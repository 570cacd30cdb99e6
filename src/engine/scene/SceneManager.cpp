#include "engine/scene/SceneManager.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace pv {
namespace {
constexpr Logger kLog{"SceneManager"};
} // namespace

SceneManager::SceneManager()
    : m_active(std::make_unique<Scene>("Untitled")), m_persistent(std::make_unique<Scene>("DontDestroyOnLoad")) {}

void SceneManager::Register(const std::string& name, Builder builder) { m_builders[name] = std::move(builder); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!IsRegistered(name)) {
        kLog.Debug("LoadSceneAsync: no scene named '{}'", name);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    op->progress = 0.1f;
    m_pending.push_back({op, m_lastFrame});
    return op;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) {
        kLog.Debug("LoadScene: no scene named '{}'", name);
        return false;
    }
    Switch(name);
    return true;
}

void SceneManager::Switch(const std::string& name) {
    // The old scene's nodes are destroyed at the end of this frame; they are already inactive so
    // nothing of them runs alongside the new scene.
    Node& oldRoot = m_active->Root();
    auto old = oldRoot.Children();
    for (auto& child : old) {
        child->SetActive(false);
        Node::Destroy(child.get());
    }
    // Keep the old scene object alive until its nodes are torn down; the new scene takes over.
    auto previous = std::move(m_active);
    m_active = std::make_unique<Scene>(name);
    m_retired.push_back(std::move(previous));
    m_builders[name](*m_active);
    for (auto& listener : std::vector<LoadedCallback>(m_loadedListeners))
        listener(*m_active);
}

void SceneManager::ProcessPending(std::uint64_t frame) {
    m_lastFrame = frame;
    if (m_pending.empty()) return;
    std::vector<Pending> ready;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->requestedFrame < frame) {
            ready.push_back(*it);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : ready) {
        Switch(p.op->sceneName);
        p.op->progress = 1;
        p.op->isDone = true;
        for (auto& cb : p.op->completed)
            cb(*p.op);
    }
}

void SceneManager::ReleaseRetired() {
    // Retired scenes whose nodes are all gone can go.
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if ((*it)->Root().ChildCount() == 0)
            it = m_retired.erase(it);
        else
            ++it;
    }
}

} // namespace pv
