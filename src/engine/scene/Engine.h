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
//
// Frames are drawn on demand: the frame renderer answers whether it drew (it skips a frame that
// would look like the last one), and IdleSeconds tells a loop with a real clock how long it may
// sleep before the next frame has anything to do. Every frame's main-thread work goes into the
// process's FrameStats.

#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/time/CoroutineScheduler.h"
#include "engine/time/MainThreadQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
    // Another queue drained right after the engine's own at the start of every frame (one that must
    // outlive the engine, for workers that may finish while it is torn down).
    // With a budget, a frame runs that queue's tasks only until they have taken `budgetMs`; the rest
    // wait for the next frames.
    void AddFeed(MainThreadQueue& queue, double budgetMs = 0) { m_feeds.push_back({&queue, budgetMs}); }
    // Runs at the start of every frame, after the queues, without keeping an idle loop awake (a task
    // that posts itself again every frame would).
    void AddFrameHook(std::function<void()> hook) { m_frameHooks.push_back(std::move(hook)); }
    // Runs before every frame, outside the frame's timing: a scripted run waits there for the
    // resource loader, so what the script sees does not depend on how fast the machine decodes.
    void SetBeforeFrame(std::function<void()> hook) { m_beforeFrame = std::move(hook); }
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

    // Why the application is paused. Each reason begins and ends on its own, in any order.
    enum class PauseReason : std::uint8_t {
        Window,       // focus lost, minimised or hidden, the page not visible, the app in the background
        FullScreenAd, // an advertisement covers the screen; game time stands still under it
    };
    // Begins (true) or ends (false) one reason. Components hear OnApplicationPause(true) when the
    // first reason begins and OnApplicationPause(false) only when the last one ends, so a window
    // that regains focus under an advertisement does not resume the game, nor does an
    // advertisement closing in a window without focus. Game time is held while a full-screen
    // advertisement pauses the game, and goes on again before the game hears it resumed.
    void SetApplicationPaused(PauseReason reason, bool paused);
    // The window's reason.
    void SetApplicationPaused(bool paused) { SetApplicationPaused(PauseReason::Window, paused); }
    bool ApplicationPaused() const { return m_pauseReasons != 0; }
    bool ApplicationPaused(PauseReason reason) const { return (m_pauseReasons & Bit(reason)) != 0; }

    // Drawn in the render step of every frame.
    void SetRenderer(std::function<void()> render);
    // As SetRenderer, for a renderer that answers whether it drew anything.
    void SetFrameRenderer(std::function<bool()> render) { m_render = std::move(render); }
    // A hidden or minimised window: frames run but draw nothing. Drawing resumes with a full frame.
    void SetRenderingSuspended(bool suspended) { m_renderSuspended = suspended; }
    bool RenderingSuspended() const { return m_renderSuspended; }
    bool LastFrameDrawn() const { return m_lastDrawn; }

    // How long, in real seconds and at most `limit`, the loop may wait after this frame before the
    // next one has something to do: 0 while anything moves, a routine or tween waits for the next
    // frame, input or posted work is waiting, or the last frame drew; else the time to the next
    // timed wait (game-time waits scaled by the time scale) or to a wake asked for with WakeWithin.
    double IdleSeconds(double limit) const;
    // Asks for a frame no later than `realSeconds` from now (a timer that counts real time in its
    // Update). Only the next IdleSeconds sees it; ask again every frame while it matters.
    void WakeWithin(double realSeconds);
    // What keeps IdleSeconds at 0, for the log: "3 tweens, 1 routine waiting for a frame", ...
    std::string BusyReason() const;

    // Book-keeping used by Node and Component.
    void RegisterComponent(const std::shared_ptr<Component>& component);
    void QueueDestroy(Node* node);
    void QueueRemoveComponent(Component* component);
    void ProcessDestroys();
    std::size_t ComponentCount() const { return m_components.size(); }
    std::uint64_t NextNodeId() { return m_nextNodeId++; }
    bool InFrame() const { return m_inFrame; }

private:
    static constexpr std::uint8_t Bit(PauseReason reason) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(reason));
    }
    void UpdatePass(bool late);
    bool FeedsPending() const;
    void TearDown(Node& node);
    void TearDownComponent(Component& component);

    Clock m_clock;
    MainThreadQueue m_queue;
    struct Feed {
        MainThreadQueue* queue;
        double budgetMs; // 0: all of it every frame
    };
    std::vector<Feed> m_feeds;
    std::vector<std::function<void()>> m_frameHooks;
    std::function<void()> m_beforeFrame;
    std::unique_ptr<CoroutineScheduler> m_coroutines;
    std::unique_ptr<TweenManager> m_tweens;
    std::unique_ptr<SceneManager> m_scenes;
    std::unique_ptr<Input> m_input;
    std::unique_ptr<PointerRouter> m_pointer;
    std::function<bool()> m_render;

    std::vector<std::shared_ptr<Component>> m_components; // creation order
    std::vector<std::shared_ptr<Component>> m_pass;       // reused snapshot
    std::vector<NodeRef> m_destroyQueue;
    std::vector<std::weak_ptr<Component>> m_removeQueue;
    std::uint64_t m_nextComponentOrder = 1;
    std::uint64_t m_nextNodeId = 1;
    std::uint8_t m_pauseReasons = 0; // one bit per PauseReason
    bool m_inFrame = false;
    bool m_renderSuspended = false;
    bool m_lastDrawn = false;
    double m_wakeAt = -1; // real time a frame was asked for by, or negative
    Engine* m_previous = nullptr;
};

} // namespace pv
