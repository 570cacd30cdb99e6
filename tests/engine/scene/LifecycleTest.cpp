/*
 * Pins the order in which the engine calls component hooks, and the moment at which destruction
 * and scene loads take effect. A recording component appends its name and the hook to one global
 * log, which the fixture clears before each test. The tests that check order compare the whole log
 * after a tick or an activation change, so an extra, missing or reordered call fails them. The
 * last test drives a scene load instead and uses no recorder.
 */
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// Shared by all recorders, so calls on different nodes land in one sequence and their relative
// order can be checked.
std::vector<std::string> g_log;

class Recorder : public Component {
public:
    explicit Recorder(std::string name) : m_name(std::move(name)) {}
    void Awake() override { g_log.push_back(m_name + ".Awake"); }
    void OnEnable() override { g_log.push_back(m_name + ".OnEnable"); }
    void Start() override {
        g_log.push_back(m_name + ".Start");
        // Runs Loop at once up to its first NextFrame, which logs nothing, so the routine first
        // appears in the log one frame after Start.
        StartCoroutine(Loop());
    }
    void Update() override {
        g_log.push_back(m_name + ".Update");
        // Empty unless a test sets it; calling an empty std::function would throw.
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_log.push_back(m_name + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(m_name + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(m_name + ".OnDestroy"); }

    // Never finishes by itself. Its two waits alternate, so a full frame logs one Routine entry
    // before LateUpdate and one EndOfFrame entry after it.
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            g_log.push_back(m_name + ".Routine");
            co_await WaitForEndOfFrame();
            g_log.push_back(m_name + ".EndOfFrame");
        }
    }

    std::function<void(Recorder&)> onUpdate;

private:
    std::string m_name;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    Engine engine;
};

} // namespace

TEST_F(LifecycleTest, FrameRunsUpdateRoutinesLateUpdateEndOfFrameInOrder) {
    Node* n = Node::Create("a");
    n->AddComponent<Recorder>("a");
    // Both hooks run inside AddComponent, before any tick.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_log.clear();
    engine.Tick(1.0f / 60);
    // First frame: Start before the first Update; the routine's first step waits for a frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    g_log.clear();
    engine.Tick(1.0f / 60);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "a.Routine", "a.LateUpdate", "a.EndOfFrame"}));
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeAndSkipsUpdate) {
    Node* parent = Node::Create("p");
    parent->SetActive(false);
    // The child is not switched off itself; an inactive parent is enough to hold back its Awake
    // and OnEnable.
    Node* child = Node::Create("c", parent);
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    engine.Tick(0.016f);
    EXPECT_TRUE(g_log.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_log.clear();
    parent->SetActive(false);
    // OnDisable comes at once, without waiting for a tick.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    auto* ra = a->AddComponent<Recorder>("a");
    b->AddComponent<Recorder>("b");
    // Runs both Starts and leaves both routines waiting at their first NextFrame, so the next
    // frame would resume them if the teardown did not end them.
    engine.Tick(0.016f);
    g_log.clear();
    // The handle can still be asked about the node after it is gone, which the raw pointer cannot.
    NodeRef refB(b);
    // a destroys b and itself during its Update: b must not update any more this frame, and the
    // teardown happens after LateUpdate.
    ra->onUpdate = [&](Recorder&) {
        Node::Destroy(b);
        Node::Destroy(a);
        Node::Destroy(a); // twice is harmless
    };
    engine.Tick(0.016f);
    // Teardown follows the order of the Destroy calls; neither routine runs another step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "b.OnDisable", "b.OnDestroy", "a.OnDisable",
                                               "a.OnDestroy"}));
    EXPECT_TRUE(refB.IsDestroyed());
    EXPECT_EQ(engine.Coroutines().RunningCount(), 0u);
    g_log.clear();
    engine.Tick(0.016f);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(LifecycleTest, DestroyingAParentTearsDownTheSubtreeAndHandlesReportIt) {
    Node* parent = Node::Create("p");
    Node* child = Node::Create("c", parent);
    child->AddComponent<Recorder>("c");
    ComponentRef<Recorder> rec(child->GetComponent<Recorder>());
    NodeRef childRef(child);
    Node::Destroy(parent);
    // The mark reaches the whole subtree at once; only the removal waits.
    EXPECT_TRUE(child->IsDestroying());
    EXPECT_FALSE(childRef.IsDestroyed()); // still there until the frame ends
    engine.Tick(0.016f);
    EXPECT_TRUE(childRef.IsDestroyed());
    EXPECT_FALSE(rec);
    Node::Destroy(childRef.Get()); // null: a no-op
}

TEST(SceneManagerTest, AsyncLoadCompletesOnALaterFrameAndKeepsPersistentNodes) {
    Engine engine;
    engine.Scenes().Register("Game", [](Scene& s) { Node::Create("board", &s.Root()); });
    Node* keeper = Node::Create("GameManager");
    // Without this call the node would share the fate of loading-bar, which the load destroys.
    keeper->DontDestroyOnLoad();
    NodeRef old = Node::Create("loading-bar");
    auto op = engine.Scenes().LoadSceneAsync("Game");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    // An unregistered name gives a null operation and leaves the load already pending undisturbed.
    EXPECT_EQ(engine.Scenes().LoadSceneAsync("Nowhere"), nullptr);
    engine.Tick(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine.Scenes().ActiveScene().Name(), "Game");
    EXPECT_TRUE(old.IsDestroyed());
    EXPECT_NE(engine.Scenes().ActiveScene().Root().Find("board"), nullptr);
    EXPECT_EQ(engine.Scenes().PersistentRoot().Find("GameManager"), keeper);
}
