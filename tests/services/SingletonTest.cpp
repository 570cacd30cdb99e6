/*
 * Checks two kinds of single instance made on first use: a plain object, and a component that
 * lives on a scene node. Each probe class counts its OnInit runs and records what Instance()
 * returns during that call. The scene tests load one of two empty scenes first, and tick a frame
 * wherever a removal or scene load has to take effect.
 */
#include "services/Singleton.h"
#include "engine/scene/Engine.h"
#include "services/SceneSingleton.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// OnInit reads Instance, as set-up code that reaches other parts through the accessor does.
class Registry : public Singleton<Registry> {
public:
    // Static, so the count outlives the instance and can show a second creation; tests reset it
    // before they start counting.
    static inline int inits = 0;
    Registry* seenInOnInit = nullptr;
    void OnInit() override {
        ++inits;
        // The instance must already be reachable at this point. If it were published only after
        // OnInit returned, this call would start creating it again.
        seenInOnInit = &Instance();
    }
};

class Overlay : public SceneSingleton<Overlay> {
public:
    static inline int inits = 0;
    Overlay* seenInOnInit = nullptr;
    void OnInit() override {
        ++inits;
        seenInOnInit = &Instance();
    }
};

} // namespace

TEST(SingletonTest, OnInitRunsOnceEvenWhenItReadsInstance) {
    Registry::inits = 0;
    Registry& first = Registry::Instance();
    EXPECT_EQ(&Registry::Instance(), &first);
    EXPECT_EQ(Registry::inits, 1);
    EXPECT_EQ(first.seenInOnInit, &first);
    EXPECT_TRUE(first.IsInited());

    first.Destroy();
    EXPECT_FALSE(Registry::CheckInstance());
    Registry& second = Registry::Instance();
    // The count shows that a new object was made. Comparing addresses would not, since the
    // allocator may hand out the same memory again.
    EXPECT_EQ(Registry::inits, 2);
    EXPECT_TRUE(second.IsInited());
    second.Destroy();
}

class SceneSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Overlay::inits = 0;
        engine.Scenes().Register("A", [](Scene&) {});
        engine.Scenes().Register("B", [](Scene&) {});
        engine.Scenes().LoadScene("A");
    }
    Engine engine;
};

TEST_F(SceneSingletonTest, FirstAccessMakesANamedNodeThatSurvivesSceneLoads) {
    EXPECT_FALSE(Overlay::CheckInstance());
    Overlay& overlay = Overlay::Instance();
    EXPECT_EQ(&Overlay::Instance(), &overlay);
    EXPECT_EQ(Overlay::inits, 1);
    EXPECT_EQ(overlay.seenInOnInit, &overlay);
    EXPECT_EQ(overlay.GetNode()->Name(), "Overlay");

    // A NodeRef tests false once its node is destroyed, so it can be checked after the load, where
    // a raw pointer could not.
    NodeRef node = overlay.GetNode();
    engine.Scenes().LoadScene("B");
    engine.Tick(kFrame);
    ASSERT_TRUE(node);
    EXPECT_EQ(&Overlay::Instance(), &overlay);
    EXPECT_EQ(Overlay::inits, 1);
}

// How much goes depends on where the extra component sits. Alone on its own node, it takes that
// node with it but leaves the parent; on the instance's node, only the component goes, leaving
// one.
TEST_F(SceneSingletonTest, ASecondComponentRemovesItselfAndLeavesTheInstance) {
    Overlay& overlay = Overlay::Instance();
    NodeRef parent = Node::Create("placed");
    NodeRef copy = Node::Create("copy", parent.Get());
    copy->AddComponent<Overlay>();
    overlay.GetNode()->AddComponent<Overlay>(); // on the instance's own node
    engine.Tick(kFrame);

    EXPECT_FALSE(copy);
    EXPECT_TRUE(parent);
    ASSERT_TRUE(Overlay::CheckInstance());
    EXPECT_EQ(&Overlay::Instance(), &overlay);
    EXPECT_EQ(overlay.GetNode()->Components().size(), 1u);
}

TEST_F(SceneSingletonTest, DestroyLetsTheInstanceGoWithItsNode) {
    Overlay& overlay = Overlay::Instance();
    NodeRef node = overlay.GetNode();
    overlay.Destroy();
    // The instance is given up at once, while its node lasts until the next frame. An Instance()
    // call after Destroy therefore makes a new overlay.
    EXPECT_FALSE(Overlay::CheckInstance());
    engine.Tick(kFrame);
    EXPECT_FALSE(node);

    Overlay& fresh = Overlay::Instance();
    EXPECT_TRUE(fresh.IsInited());
    EXPECT_EQ(Overlay::inits, 2);
}

// Adding the component by hand is enough to make it the instance; Instance() then returns it and
// builds no node of its own.
TEST_F(SceneSingletonTest, APlacedComponentBecomesTheInstance) {
    auto* placed = Node::Create("placed")->AddComponent<Overlay>();
    ASSERT_TRUE(Overlay::CheckInstance());
    EXPECT_EQ(&Overlay::Instance(), placed);
    EXPECT_EQ(placed->GetNode()->Parent(), nullptr);
    engine.Scenes().LoadScene("B");
    engine.Tick(kFrame);
    EXPECT_EQ(&Overlay::Instance(), placed); // kept across the load
}
