/*
 * Runs the per-frame sequence of a game and carries out the destruction that the rest of the frame
 * only asks for. Tick takes each frame through queues, scenes, input, components, routines, tweens
 * and renderer in a fixed order, and leaves its timings in FrameStats. Destruction has two halves:
 * the Queue methods mark objects so that UpdatePass skips them, and ProcessDestroys runs their
 * callbacks and drops the references. Live engines form a stack through g_current and m_previous,
 * so they must be destroyed in the reverse order of their creation.
 */
#include "engine/scene/Engine.h"

#include "engine/base/Log.h"
#include "engine/scene/FrameStats.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerRouter.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace pv {
namespace {
constexpr Logger kLog{"Engine"};
Engine* g_current = nullptr;
} // namespace

Engine::Engine()
    : m_coroutines(std::make_unique<CoroutineScheduler>(m_clock)), m_tweens(std::make_unique<TweenManager>()),
      m_input(std::make_unique<Input>()), m_previous(g_current) {
    // Set before the scene manager and pointer router are built, because a node made in their
    // constructors takes its id from the current engine.
    g_current = this;
    m_scenes = std::make_unique<SceneManager>();
    m_pointer = std::make_unique<PointerRouter>(*this);
}

Engine::~Engine() {
    // Tear everything down while this engine is still current, so components can reach it.
    g_current = this;
    for (Node* root : {&m_scenes->ActiveScene().Root(), &m_scenes->PersistentRoot()})
        for (auto& child : std::vector<std::shared_ptr<Node>>(root->Children()))
            QueueDestroy(child.get());
    // Teardown calls into the scenes, routines and tweens, so their resets have to come
    // afterwards.
    ProcessDestroys();
    m_components.clear();
    m_scenes.reset();
    m_coroutines.reset();
    m_tweens.reset();
    g_current = m_previous;
}

Engine& Engine::Current() {
    if (!g_current) {
        kLog.Error("no engine is running");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::TryCurrent() {
    return g_current;
}

// The list shares ownership, so a component stays alive at least until ProcessDestroys erases it
// after its teardown.
void Engine::RegisterComponent(const std::shared_ptr<Component>& component) {
    component->m_order = m_nextComponentOrder++;
    m_components.push_back(component);
}

// The wrapper reports every call as drawn, so IdleSeconds returns 0 after a frame that ran it. An
// empty function is stored as null because a wrapper around it would look callable to Tick and
// throw when called.
void Engine::SetRenderer(std::function<void()> render) {
    if (!render) {
        m_render = nullptr;
        return;
    }
    m_render = [render = std::move(render)] {
        render();
        return true;
    };
}

bool Engine::FeedsPending() const {
    return std::any_of(m_feeds.begin(), m_feeds.end(), [](const Feed& f) { return f.queue->Pending() > 0; });
}

// The earliest request wins: at real time 10, asking for 2 and then 0.5 seconds moves the wake
// from 12 to 10.5, and a later request for 3 changes nothing.
void Engine::WakeWithin(double realSeconds) {
    const double at = m_clock.RealTime() + std::max(0.0, realSeconds);
    if (m_wakeAt < 0 || at < m_wakeAt) m_wakeAt = at;
}

double Engine::IdleSeconds(double limit) const {
    if (!(limit > 0)) return 0;
    if (m_lastDrawn || m_tweens->ActiveCount() > 0 || m_queue.Pending() > 0 || FeedsPending() ||
        m_scenes->HasPending() || m_input->HasPending() || m_input->PointerPressed() ||
        !m_destroyQueue.empty())
        return 0;
    double idle = limit;
    if (m_wakeAt >= 0) idle = std::min(idle, m_wakeAt - m_clock.RealTime());
    idle = std::min(idle, m_coroutines->NextWakeSeconds());
    // A wake time already past gives a negative remainder, which becomes 0. With a limit of 1, a
    // wake 0.25 s ahead and a routine due in 0.4 s, the result is 0.25.
    return std::max(0.0, idle);
}

std::string Engine::BusyReason() const {
    std::string reason;
    const auto add = [&reason](const std::string& part) { reason += (reason.empty() ? "" : ", ") + part; };
    if (m_lastDrawn) add("the last frame drew");
    if (m_tweens->ActiveCount() > 0) add(std::to_string(m_tweens->ActiveCount()) + " tweens");
    if (m_queue.Pending() > 0 || FeedsPending()) add("posted work");
    if (m_scenes->HasPending()) add("a scene load");
    if (m_input->HasPending() || m_input->PointerPressed()) add("input");
    if (!m_destroyQueue.empty()) add("destroys");
    if (m_coroutines->NextWakeSeconds() <= 0) add("a routine waiting for a frame or a condition");
    return reason.empty() ? "nothing" : reason;
}

void Engine::Tick(float dt) {
    using WallClock = std::chrono::steady_clock;
    if (m_beforeFrame) m_beforeFrame();
    const auto workStart = WallClock::now();
    FrameStats& stats = FrameStats::Process();
    auto stepStart = workStart;
    const auto step = [&stats, &stepStart](const char* name) {
        const auto now = WallClock::now();
        stats.NoteStep(name, std::chrono::duration<double, std::milli>(now - stepStart).count());
        stepStart = now;
    };
    m_inFrame = true;
    m_wakeAt = -1;
    // 1. clock, worker results, scene switches
    m_clock.Advance(dt);
    m_queue.Drain();
    for (const Feed& feed : m_feeds)
        if (feed.budgetMs > 0)
            feed.queue->Drain(feed.budgetMs);
        else
            feed.queue->Drain();
    for (auto& hook : m_frameHooks)
        hook();
    step("posted");
    m_scenes->ProcessPending(m_clock.FrameCount());
    step("scenes");
    // 2. input
    m_pointer->Process(m_input->BeginFrame());
    step("input");
    // 3. Start / Update
    UpdatePass(false);
    step("update");
    // 4. routines
    m_coroutines->Update();
    step("routines");
    // 5. tweens
    m_tweens->Update(m_clock.DeltaTime(), m_clock.UnscaledDeltaTime());
    step("tweens");
    // 6. LateUpdate, render, end of frame, destroys
    UpdatePass(true);
    step("late");
    // While rendering is suspended the renderer is not called and the frame counts as not drawn,
    // so a hidden window can idle.
    m_lastDrawn = m_render && !m_renderSuspended && m_render();
    stepStart = WallClock::now(); // the renderer notes its own steps
    m_coroutines->EndOfFrame();
    ProcessDestroys();
    step("end");
    m_inFrame = false;
    const double workMs = std::chrono::duration<double, std::milli>(WallClock::now() - workStart).count();
    const bool slow = workMs > FrameStats::kSlowFrameMs;
    // Must come before Record, which empties the list of steps.
    const std::string steps = slow ? stats.DescribeSteps() : std::string();
    stats.Record(workMs, m_lastDrawn);
    stats.NoteSceneFrame(m_scenes->ActiveScene().Name());
    if (slow)
        kLog.Debug("frame {} took {:.1f} ms of main-thread work{} ({})", m_clock.FrameCount(), workMs,
                   m_lastDrawn ? ", drawn" : "", steps);
}

// Walks a copy of the component list, whose shared pointers keep each component valid whatever the
// callbacks do. Both passes use the one m_pass buffer, so Tick must not be called from inside a
// component callback.
void Engine::UpdatePass(bool late) {
    // Components made during the pass begin next frame; destroyed ones are skipped.
    m_pass.assign(m_components.begin(), m_components.end());
    for (auto& c : m_pass) {
        if (c->m_destroyed || c->m_removing || !c->IsActiveAndEnabled() || c->m_node->IsDestroying())
            continue;
        if (late) {
            if (c->m_started) c->LateUpdate();
            continue;
        }
        if (!c->m_started) {
            c->m_started = true;
            c->Start();
            // Start may have destroyed or disabled the component. It counts as started all the
            // same, and goes straight to Update once enabled again.
            if (c->m_destroyed || !c->IsActiveAndEnabled()) continue;
        }
        c->Update();
    }
    m_pass.clear();
}

void Engine::RunFor(double seconds, float step) {
    if (!(step > 0)) step = 1.0f / 60.0f;
    const double end = m_clock.RealTime() + seconds - 1e-9;
    while (m_clock.RealTime() < end)
        Tick(step);
}

// The predicate is tested before the time limit, so one that becomes true in the last frame still
// returns true, and one that holds at the start runs no frame.
bool Engine::RunUntil(const std::function<bool()>& predicate, double limitSeconds, float step) {
    if (!(step > 0)) step = 1.0f / 60.0f;
    const double end = m_clock.RealTime() + limitSeconds;
    while (!predicate()) {
        if (m_clock.RealTime() >= end) return false;
        Tick(step);
    }
    return true;
}

// Window is bit value 1 and FullScreenAd is 2. If the window pauses, an advertisement opens, the
// window returns and the advertisement closes, the mask goes 1, 3, 2, 0, and components are called
// only at the first and last change.
void Engine::SetApplicationPaused(PauseReason reason, bool paused) {
    if (ApplicationPaused(reason) == paused) return;
    const bool wasPaused = ApplicationPaused();
    if (paused)
        m_pauseReasons = static_cast<std::uint8_t>(m_pauseReasons | Bit(reason));
    else
        m_pauseReasons = static_cast<std::uint8_t>(m_pauseReasons & ~Bit(reason));
    // Done before the early return below, because the advertisement's part can change while the
    // overall paused state does not.
    m_clock.SetHeld(ApplicationPaused(PauseReason::FullScreenAd));
    kLog.Debug("pause for the {} {}: the game is {}",
               reason == PauseReason::Window ? "window" : "full-screen advertisement",
               paused ? "begins" : "ends", ApplicationPaused() ? "paused" : "running");
    if (ApplicationPaused() == wasPaused) return;
    auto components = m_components;
    for (auto& c : components)
        if (!c->m_destroyed && c->m_node && !c->m_node->IsDestroying()) c->OnApplicationPause(paused);
}

// Only the given node enters the queue; its descendants are just marked and are reached by
// TearDown. The mark also keeps a node from being queued twice.
void Engine::QueueDestroy(Node* node) {
    if (!node || node->m_destroying) return;
    // Mark the subtree now, so the rest of the frame sees it as going.
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->m_destroying = true;
        for (auto& child : n->m_children)
            stack.push_back(child.get());
    }
    m_destroyQueue.emplace_back(node);
}

void Engine::QueueRemoveComponent(Component* component) {
    if (!component || component->m_removing || component->m_destroyed) return;
    component->m_removing = true;
    m_removeQueue.push_back(component->weak_from_this());
}

// OnDisable and OnDestroy run only to balance an OnEnable or Awake that took place. The flags
// change before the callbacks, so a nested call cannot repeat them. Routines and tweens are
// stopped last, which also catches those started by the callbacks.
void Engine::TearDownComponent(Component& c) {
    if (c.m_destroyed) return;
    if (c.m_enabledCalled) {
        c.m_enabledCalled = false;
        c.OnDisable();
    }
    c.m_destroyed = true;
    if (c.m_awoken) c.OnDestroy();
    m_coroutines->StopAll(&c);
    m_tweens->KillTarget(&c, false);
}

void Engine::TearDown(Node& node) {
    // Children first, so a parent's OnDestroy still finds them torn down consistently.
    auto children = node.m_children;
    for (auto& child : children)
        TearDown(*child);
    auto components = node.m_components;
    for (auto& c : components)
        TearDownComponent(*c);
    m_tweens->KillTarget(&node, false);
}

void Engine::ProcessDestroys() {
    // OnDestroy may destroy more; keep going until nothing is left.
    while (!m_destroyQueue.empty() || !m_removeQueue.empty()) {
        // Taken out whole, so requests made by callbacks land in the emptied member and wait for
        // the next round.
        auto removes = std::move(m_removeQueue);
        m_removeQueue.clear();
        for (auto& weak : removes) {
            auto c = weak.lock();
            if (!c) continue;
            TearDownComponent(*c);
            auto& list = c->m_node->m_components;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
        }
        auto queue = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& ref : queue) {
            Node* node = ref.Get();
            if (!node) continue;
            // Detach drops the parent's shared pointer, which may be the last owner, while the
            // node is still in use.
            auto keep = node->shared_from_this();
            TearDown(*node);
            node->Detach();
        }
        m_components.erase(std::remove_if(m_components.begin(), m_components.end(),
                                          [](const std::shared_ptr<Component>& c) { return c->m_destroyed; }),
                           m_components.end());
    }
    m_scenes->ReleaseRetired();
}

} // namespace pv
