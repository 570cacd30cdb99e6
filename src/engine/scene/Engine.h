#pragma once
// The host every game object runs in: clocks, the frame loop, scenes, routines, tweens, input.
//
// One frame (Tick) runs, in this order:
//   1. the clock advances; the main-thread queue runs what worker threads posted; scene switches
//      asked for on an earlier frame happen;
//   2. input: pointer events go to the topmost ray-cast target, the back key is latched;
//   3. Start of components that have not started yet, then Update of every active component
//      (in creation order; components made during this pass begin next frame);
//   4. routines waiting for a frame, for game or real time, or for a condition;
//   5. tweens (game time unless a tween asks for unscaled time);
//   6. LateUpdate; render; routines waiting for the end of the frame; deferred destroys.
// Tests and tools drive it with Tick(dt), RunFor(seconds) and RunUntil(predicate, limit).

#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/time/CoroutineScheduler.h"
#include "engine/time/MainThreadQueue.h"

#include <functional>
#include <memory>
#include <vector>

namespace pv {

class TweenManager;
class PointerRouter;
class Input;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the calling code runs in (the last one made that is still alive).
    static Engine& Current();
    static Engine* TryCurrent();

    Clock& GetClock() { return m_clock; }
    MainThreadQueue& Queue() { return m_queue; }
    CoroutineScheduler& Coroutines() { return *m_coroutines; }
    TweenManager& Tweens() { return *m_tweens; }
    SceneManager& Scenes() { return *m_scenes; }
    PointerRouter& Pointer() { return *m_pointer; }
    Input& GetInput() { return *m_input; }

    // One frame of `dt` real seconds.
    void Tick(float dt);
    // Frames of `step` seconds until `seconds` have passed.
    void RunFor(double seconds, float step = 1.0f / 60.0f);
    // Frames until the predicate holds (true) or `limitSeconds` passed (false).
    bool RunUntil(const std::function<bool()>& predicate, double limitSeconds, float step = 1.0f / 60.0f);

    // Application pause/resume from the platform (minimise, focus loss).
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return m_paused; }

    // Drawn in the render step of every frame.
    void SetRenderer(std::function<void()> render) { m_render = std::move(render); }

    // Book-keeping used by Node and Component.
    void RegisterComponent(const std::shared_ptr<Component>& component);
    void QueueDestroy(Node* node);
    void QueueRemoveComponent(Component* component);
    void ProcessDestroys();
    std::size_t ComponentCount() const { return m_components.size(); }
    std::uint64_t NextNodeId() { return m_nextNodeId++; }
    bool InFrame() const { return m_inFrame; }

private:
    void UpdatePass(bool late);
    void TearDown(Node& node);
    void TearDownComponent(Component& component);

    Clock m_clock;
    MainThreadQueue m_queue;
    std::unique_ptr<CoroutineScheduler> m_coroutines;
    std::unique_ptr<TweenManager> m_tweens;
    std::unique_ptr<SceneManager> m_scenes;
    std::unique_ptr<Input> m_input;
    std::unique_ptr<PointerRouter> m_pointer;
    std::function<void()> m_render;

    std::vector<std::shared_ptr<Component>> m_components; // creation order
    std::vector<std::shared_ptr<Component>> m_pass;        // reused snapshot
    std::vector<NodeRef> m_destroyQueue;
    std::vector<std::weak_ptr<Component>> m_removeQueue;
    std::uint64_t m_nextComponentOrder = 1;
    std::uint64_t m_nextNodeId = 1;
    bool m_paused = false;
    bool m_inFrame = false;
    Engine* m_previous = nullptr;
};

} // namespace pv
