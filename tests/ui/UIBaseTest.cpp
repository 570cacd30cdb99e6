#include "WindowFixture.h"

#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

#include <cmath>

using namespace pv;
using namespace pv::test;

namespace {

constexpr float kNear = 1e-3f;
const char* const kPath = "Prefabs/TestPanel";

struct AnimationCase {
    PanelShowType type;
    float seconds; // how long the show and the close take
    ContentState start;
    ContentState closed;
    // Part of the way in and part of the way out, which tells the easing curves apart.
    int showFrames;
    ContentState showSample;
    int closeFrames;
    ContentState closeSample;
};

float Between(float from, float to, Ease ease, float t) {
    return from + (to - from) * Evaluate(ease, t);
}

void ExpectState(const ContentState& actual, const ContentState& expected, const char* when) {
    SCOPED_TRACE(when);
    // Positions run to 2000 units, where a float carries about three decimals.
    EXPECT_NEAR(actual.position.x, expected.position.x, 10 * kNear);
    EXPECT_NEAR(actual.position.y, expected.position.y, 10 * kNear);
    EXPECT_NEAR(actual.scale.x, expected.scale.x, kNear);
    EXPECT_NEAR(actual.scale.y, expected.scale.y, kNear);
    EXPECT_NEAR(actual.scale.z, expected.scale.z, kNear);
    EXPECT_NEAR(actual.alpha, expected.alpha, kNear);
}

void Frames(Engine& engine, int n) {
    for (int i = 0; i < n; ++i)
        engine.Tick(1.0f / 60);
}

const ContentState kShown{{0, 0, 0}, {1, 1, 1}, 1};

} // namespace

// Each kind of entrance: where the content starts, how it moves on the way (the easing), that it
// arrives home exactly when OnShowOver runs (not before), how and where it leaves, and the two
// sounds. An unset easing is the tweens' default.
TEST_F(WindowTest, ShowAndCloseAnimationsEndWhereEachKindSays) {
    const Ease unset = kDefaultEase;
    const AnimationCase cases[] = {
        {PanelShowType::InOutBack,
         1.0f,
         {{0, 2000, 0}, {1, 1, 1}, 1},
         {{0, 2000, 0}, {1, 1, 1}, 1},
         15,
         {{0, Between(2000, 0, Ease::InOutBack, 0.25f), 0}, {1, 1, 1}, 1},
         15,
         {{0, Between(0, 2000, Ease::InOutBack, 0.25f), 0}, {1, 1, 1}, 1}},
        {PanelShowType::Largen,
         0.3f,
         {{0, 0, 0}, {0.3f, 0.3f, 0.3f}, 0},
         {{0, 0, 0}, {0.3f, 0.3f, 0.3f}, 0},
         // 0.05 s in: the scale a sixth of its way, the quicker fade half of its.
         3,
         {{0, 0, 0}, Vec3(1, 1, 1) * Between(0.3f, 1, Ease::OutBack, 1 / 6.0f), Between(0, 1, unset, 0.5f)},
         // 0.25 s out: the fade began at 0.2 s.
         15,
         {{0, 0, 0},
          Vec3(1, 1, 1) * Between(1, 0.3f, Ease::InBack, 0.25f / 0.3f),
          Between(1, 0, unset, 0.5f)}},
        {PanelShowType::Spread,
         0.3f,
         {{0, 0, 0}, {0, 1, 1}, 1},
         {{0, 0, 0}, {0, 1, 1}, 1},
         6,
         {{0, 0, 0}, {Between(0, 1, Ease::OutBack, 1 / 3.0f), 1, 1}, 1},
         12,
         {{0, 0, 0}, {Between(1, 0, Ease::InBack, 2 / 3.0f), 1, 1}, 1}},
        {PanelShowType::Fade,
         0.4f,
         {{0, 0, 0}, {1, 1, 1}, 0},
         {{0, 0, 0}, {1, 1, 1}, 0},
         6,
         {{0, 0, 0}, {1, 1, 1}, Between(0, 1, unset, 0.25f)},
         18,
         {{0, 0, 0}, {1, 1, 1}, Between(1, 0, Ease::InBack, 0.75f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        journal.clear();
        AudioModule::Instance().ClearRecentEffects();
        AddWindow(kPath, {c.type});

        Manager().ShowUI(kPath);
        JournalWindow* window = Window(kPath);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->PanelPath, kPath);
        EXPECT_TRUE(window->GetNode()->ActiveSelf());
        ExpectState(StateOf(*window), c.start, "before the first frame");
        EXPECT_EQ(Sounds(), std::vector<std::string>{"dialog_show"});

        Frames(engine, c.showFrames);
        ExpectState(StateOf(*window), c.showSample, "on the way in");
        engine.RunFor(c.seconds - 0.05f - c.showFrames / 60.0f);
        EXPECT_EQ(Count("TestPanel:OnShowOver"), 0);
        engine.RunFor(0.1);
        EXPECT_EQ(Count("TestPanel:OnShowOver"), 1);
        ExpectState(StateOf(*window), kShown, "shown");

        NodeRef node = window->GetNode();
        Manager().CloseUI(kPath);
        EXPECT_EQ(Manager().GetUI(kPath), nullptr);
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"dialog_show", "dialog_close"}));
        EXPECT_EQ(Count("TestPanel:OnClose"), 1);
        Frames(engine, c.closeFrames);
        ExpectState(StateOf(*window), c.closeSample, "on the way out");
        engine.RunFor(c.seconds - 0.05f - c.closeFrames / 60.0f);
        EXPECT_EQ(Count("TestPanel:OnCloseOver"), 0);
        EXPECT_FALSE(node.IsDestroyed());
        engine.RunFor(0.1);
        ASSERT_EQ(Count("TestPanel:OnCloseOver"), 1);
        ExpectState(closedState, c.closed, "closed");
        EXPECT_TRUE(node.IsDestroyed());
    }
}

// Without content, or with no animation chosen, a window is there at once and gone at once; only
// an animated close makes the closing sound.
TEST_F(WindowTest, WindowsThatDoNotAnimateShowAndCloseAtOnce) {
    const struct {
        const char* path;
        Recipe recipe;
    } cases[] = {
        {"Prefabs/Bare", {PanelShowType::Largen, false}},
        {"Prefabs/Still", {PanelShowType::None, true}},
        {"Prefabs/Odd", {static_cast<PanelShowType>(9), true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        journal.clear();
        AudioModule::Instance().ClearRecentEffects();
        AddWindow(c.path, c.recipe);
        const std::string name = std::string(c.path).substr(8);

        Manager().ShowUI(c.path);
        EXPECT_EQ(journal, (std::vector<std::string>{name + ":OnShow/0", name + ":OnShowOver"}));
        JournalWindow* window = Window(c.path);
        ASSERT_NE(window, nullptr);
        ExpectState(StateOf(*window), kShown, "shown");

        NodeRef node = window->GetNode();
        Manager().CloseUI(c.path);
        EXPECT_EQ(journal.back(), name + ":OnCloseOver"); // inside CloseUI, no OnClose
        EXPECT_EQ(Count(name + ":OnClose"), 0);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"dialog_show"});
        engine.Tick(1.0f / 60);
        EXPECT_TRUE(node.IsDestroyed());
    }
}

// Largen's fade is laid on top of the shrink and waits until 0.2 s into it; the shrink first
// swells a little (InBack) before it pulls in.
TEST_F(WindowTest, LargenKeepsItsAlphaUntilTheShrinkIsNearlyOver) {
    AddWindow(kPath, {PanelShowType::Largen});
    Manager().ShowUI(kPath);
    engine.RunFor(0.5);
    JournalWindow* window = Window(kPath);
    ASSERT_NE(window, nullptr);
    Manager().CloseUI(kPath);
    engine.RunFor(0.15);
    EXPECT_NEAR(StateOf(*window).alpha, 1.0f, kNear);
    EXPECT_GT(StateOf(*window).scale.x, 1.02f);
    engine.RunFor(0.1);
    EXPECT_LT(StateOf(*window).alpha, 1.0f);
}

// A window's own steps in OnClose lengthen the close; OnCloseOver waits for them.
TEST_F(WindowTest, StepsAddedInOnCloseDelayTheEnd) {
    AddWindow(kPath, {PanelShowType::Fade, true, WindowEscapeType::Close, 0.5f});
    Manager().ShowUI(kPath);
    engine.RunFor(0.5);
    NodeRef node = Manager().GetUI(kPath)->GetNode();
    Manager().CloseUI(kPath);
    engine.RunFor(0.4 + 0.4);
    EXPECT_EQ(Count("TestPanel:OnCloseOver"), 0);
    EXPECT_FALSE(node.IsDestroyed());
    engine.RunFor(0.2);
    EXPECT_EQ(Count("TestPanel:OnCloseOver"), 1);
    EXPECT_TRUE(node.IsDestroyed());
}

// Closed while still dropping in: the entrance stops where it is (no OnShowOver), the exit takes
// the content back up and the window goes.
TEST_F(WindowTest, ClosingDuringTheEntranceTurnsRound) {
    AddWindow(kPath, {PanelShowType::InOutBack});
    Manager().ShowUI(kPath);
    engine.RunFor(0.5);
    JournalWindow* window = Window(kPath);
    ASSERT_NE(window, nullptr);
    NodeRef node = window->GetNode();
    Manager().CloseUI(kPath);
    engine.RunFor(1.1);
    EXPECT_EQ(Count("TestPanel:OnShowOver"), 0);
    ASSERT_EQ(Count("TestPanel:OnCloseOver"), 1);
    EXPECT_NEAR(closedState.position.y, 2000.0f, kNear);
    EXPECT_TRUE(node.IsDestroyed());
}

// The opening arguments reach OnShow first; callbacks reach a new window after Show; a null
// argument array skips OnShow.
TEST_F(WindowTest, ArgumentsAndCallbacksArriveInOrder) {
    AddWindow(kPath, {PanelShowType::None});
    int called = 0;
    Manager().ShowUIAndResiterCallback(kPath, {[&] { ++called; }, [&] { ++called; }}, {true, 3});
    EXPECT_EQ(journal, (std::vector<std::string>{"TestPanel:OnShow/2", "TestPanel:OnShowOver",
                                                 "TestPanel:OnResiterCallback/2"}));
    EXPECT_EQ(called, 2);
    // Already open: nothing is handed over again.
    Manager().ShowUIAndResiterCallback(kPath, {[&] { ++called; }}, {});
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_EQ(called, 2);

    journal.clear();
    Node* loose = Node::Create("Loose");
    auto* window = loose->AddComponent<JournalWindow>();
    window->name = "Loose";
    window->journal = &journal;
    window->closedState = &closedState;
    window->Show("Prefabs/Loose", nullptr);
    EXPECT_EQ(journal, std::vector<std::string>{"Loose:OnShowOver"});
    EXPECT_EQ(window->PanelPath, "Prefabs/Loose");
}
