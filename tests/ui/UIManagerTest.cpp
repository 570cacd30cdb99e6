#include "WindowFixture.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "ui/UIPath.h"

#include <algorithm>

using namespace pv;
using namespace pv::test;

namespace {

const char* const kA = "Prefabs/APanel";
const char* const kB = "Prefabs/BPanel";
const char* const kC = "Prefabs/CPanel";

int LinesMentioning(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

} // namespace

// The root is one 1080 x 1920 canvas following the width, kept across scene loads, and every
// window hangs under it, the latest drawn last.
TEST_F(WindowTest, WindowsHangUnderOneKeptRootLatestOnTop) {
    AddWindow(kA);
    AddWindow(kB);
    engine.Scenes().Register("Game", [](Scene&) {});
    UIManager& manager = Manager();
    Canvas* canvas = manager.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->ReferenceResolution(), (Vec2{1080, 1920}));
    EXPECT_EQ(canvas->MatchWidthOrHeight(), 0.0f);
    // Fit follows the width on any screen narrower than the reference and letter-boxes a wider one.
    EXPECT_EQ(canvas->ScaleMode(), CanvasScaleMode::Fit);

    ASSERT_TRUE(engine.Scenes().LoadScene("Game"));
    engine.Tick(1.0f / 60);
    EXPECT_EQ(&UIManager::Instance(), &manager);
    EXPECT_TRUE(manager.GetNode()->IsChildOf(&engine.Scenes().PersistentRoot()));
    // The new scene's own interface draws below the windows.
    Node::Create("SceneCanvas")->AddComponent<Canvas>();
    engine.Tick(1.0f / 60);
    ASSERT_EQ(Canvas::RootCanvases().size(), 2u);
    EXPECT_EQ(Canvas::RootCanvases().back(), canvas);

    manager.ShowUI(kA);
    manager.ShowUI(kB);
    Node* a = manager.GetUI(kA)->GetNode();
    Node* b = manager.GetUI(kB)->GetNode();
    EXPECT_EQ(a->Parent(), manager.GetNode());
    EXPECT_EQ(b->Parent(), manager.GetNode());
    EXPECT_GT(b->SiblingIndex(), a->SiblingIndex());
    EXPECT_EQ(manager.GetLastOpenUI(), manager.GetUI(kB));
    EXPECT_TRUE(manager.IsOpenDailogOrPanel());

    manager.CloseUI(manager.GetUI(kB));
    EXPECT_EQ(manager.GetLastOpenUI(), manager.GetUI(kA));
    manager.CloseUI(manager.GetUI(kA));
    EXPECT_EQ(manager.GetLastOpenUI(), nullptr);
    EXPECT_FALSE(manager.IsOpenDailogOrPanel());
}

// A second open of an open path makes nothing and replays nothing; it only brings the path to the
// front of the order again (the window keeps its place in the drawing order). One close takes the
// window out; the path's second mention in the order must not hide the window opened before it.
TEST_F(WindowTest, OpeningAnOpenPathAgainMakesNoSecondWindow) {
    AddWindow(kA);
    AddWindow(kB);
    Manager().ShowUI(kA, {1});
    UIBase* first = Manager().GetUI(kA);
    Manager().ShowUI(kB);
    engine.RunFor(0.5);
    Node* a = first->GetNode();
    Node* b = Manager().GetUI(kB)->GetNode();
    ASSERT_EQ(Manager().GetLastOpenUI(), Manager().GetUI(kB));

    Manager().ShowUI(kA, {1, 2});
    EXPECT_EQ(Manager().GetUI(kA), first);
    EXPECT_EQ(built["APanel"], 1);
    EXPECT_EQ(Count("APanel:OnShow/1"), 1);
    EXPECT_EQ(Count("APanel:OnShow/2"), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"dialog_show", "dialog_show"}));
    EXPECT_NEAR(StateOf(*first).alpha, 1.0f, 1e-3f); // the fade-in does not start over
    engine.RunFor(0.5);
    EXPECT_EQ(Count("APanel:OnShowOver"), 1);
    EXPECT_EQ(Manager().GetLastOpenUI(), first);
    EXPECT_LT(a->SiblingIndex(), b->SiblingIndex());

    Manager().CloseUI(kA);
    EXPECT_EQ(Manager().GetUI(kA), nullptr);
    EXPECT_EQ(Manager().GetLastOpenUI(), Manager().GetUI(kB));
    EXPECT_TRUE(Manager().IsOpenDailogOrPanel());
    // The path is free again: the next open is a new window, on top.
    Manager().ShowUI(kA);
    EXPECT_NE(Manager().GetUI(kA), nullptr);
    EXPECT_NE(Manager().GetUI(kA), first);
    EXPECT_EQ(built["APanel"], 2);
    EXPECT_EQ(Manager().GetLastOpenUI(), Manager().GetUI(kA));
}

// Paths that are not open, and calls naming nothing, change nothing and make no sound.
TEST_F(WindowTest, ClosingWhatIsNotOpenDoesNothing) {
    AddWindow(kA);
    AddWindow(kB);
    Manager().ShowUI(kA);
    AudioModule::Instance().ClearRecentEffects();
    journal.clear();

    Manager().CloseUI(kB);
    Manager().CloseUI("Prefabs/Nowhere");
    Manager().CloseUI(static_cast<UIBase*>(nullptr));
    Manager().HideUI(kB);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_NE(Manager().GetUI(kA), nullptr);
    EXPECT_EQ(Manager().GetLastOpenUI(), Manager().GetUI(kA));
}

// A path without a template, or whose template has no window on its root, opens nothing, says
// so in one line and leaves the order as it was.
TEST_F(WindowTest, UnusableTemplatesOpenNothingAndSaySo) {
    AddWindow(kA);
    templates.Register("Prefabs/NotAWindow", [](Node* parent) { return Node::Create("Plain", parent); });
    Manager().ShowUI(kA);
    const std::size_t childrenBefore = Manager().GetNode()->ChildCount();
    for (const char* path : {UIPath::ExplorePanel, "Prefabs/NotAWindow"}) {
        SCOPED_TRACE(path);
        logLines.clear();
        AudioModule::Instance().ClearRecentEffects();
        Manager().ShowUI(path);
        EXPECT_EQ(LinesMentioning(logLines, path), 1);
        EXPECT_EQ(Manager().GetUI(path), nullptr);
        EXPECT_EQ(Manager().GetLastOpenUI(), Manager().GetUI(kA));
        EXPECT_TRUE(Sounds().empty());
        engine.Tick(1.0f / 60);
        EXPECT_EQ(Manager().GetNode()->ChildCount(), childrenBefore);
    }
}

// From CloseUI on, a window animating out is no longer the manager's: the back key's target is
// the one below, and the path can open a new window while the old one is still leaving.
TEST_F(WindowTest, AWindowAnimatingOutIsAlreadyUnregistered) {
    AddWindow(kA, {PanelShowType::InOutBack});
    AddWindow(kB);
    Manager().ShowUI(kB);
    Manager().ShowUI(kA);
    engine.RunFor(1.1);
    UIBase* old = Manager().GetUI(kA);
    NodeRef oldNode = old->GetNode();

    Manager().CloseUI(kA);
    EXPECT_EQ(Manager().GetUI(kA), nullptr);
    EXPECT_EQ(Manager().GetLastOpenUI(), Manager().GetUI(kB));
    engine.RunFor(0.3);
    Manager().ShowUI(kA);
    UIBase* fresh = Manager().GetUI(kA);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(oldNode.IsDestroyed());

    engine.RunFor(0.8);
    EXPECT_TRUE(oldNode.IsDestroyed());
    EXPECT_EQ(Count("APanel:OnCloseOver"), 1);
    EXPECT_EQ(Manager().GetUI(kA), fresh);
    EXPECT_EQ(Manager().GetLastOpenUI(), fresh);
}

// A hidden window stays registered but out of the order: not showing, not closable by its
// component, and not brought back by opening its path.
TEST_F(WindowTest, AHiddenWindowStaysRegisteredButOutOfSight) {
    AddWindow(kA);
    Manager().ShowUI(kA);
    UIBase* window = Manager().GetUI(kA);
    Manager().HideUI(kA);
    EXPECT_FALSE(window->GetNode()->ActiveSelf());
    EXPECT_EQ(Manager().GetUI(kA), window);
    EXPECT_EQ(Manager().GetLastOpenUI(), nullptr);
    EXPECT_FALSE(Manager().IsOpenDailogOrPanel());

    Manager().CloseUI(window);
    EXPECT_EQ(Manager().GetUI(kA), window);
    Manager().ShowUI(kA);
    EXPECT_EQ(Manager().GetUI(kA), window);
    EXPECT_FALSE(window->GetNode()->ActiveSelf());
    EXPECT_EQ(built["APanel"], 1);
}

// A scene change takes every window: open, still coming in, and already leaving (even one whose
// close animation the scene loader stopped first). No close animation, sound or OnCloseOver.
TEST_F(WindowTest, ASceneChangeDestroysEveryWindowAtOnce) {
    AddWindow(kA, {PanelShowType::InOutBack});
    AddWindow(kB, {PanelShowType::Fade});
    AddWindow(kC, {PanelShowType::Largen});
    engine.Scenes().Register("Game", [](Scene&) {});
    Manager().ShowUI(kA);
    engine.RunFor(1.1);
    Manager().ShowUI(kC);
    Manager().ShowUI(kB);
    engine.RunFor(0.1);
    NodeRef a = Manager().GetUI(kA)->GetNode(), b = Manager().GetUI(kB)->GetNode(),
            c = Manager().GetUI(kC)->GetNode();
    UIBase* closing = Manager().GetUI(kC);
    Manager().CloseUI(kC);
    engine.RunFor(0.1);
    AudioModule::Instance().ClearRecentEffects();

    ASSERT_TRUE(engine.Scenes().LoadScene("Game"));
    Tweens::Kill(closing); // the loader stops every animation without completing it
    Manager().SceneChanged();
    EXPECT_EQ(Manager().GetLastOpenUI(), nullptr);
    EXPECT_FALSE(Manager().IsOpenDailogOrPanel());
    EXPECT_EQ(Manager().GetUI(kA), nullptr);
    EXPECT_EQ(Manager().GetUI(kB), nullptr);
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(a.IsDestroyed());
    EXPECT_TRUE(b.IsDestroyed());
    EXPECT_TRUE(c.IsDestroyed());
    EXPECT_EQ(Manager().GetNode()->ChildCount(), 0u);
    EXPECT_EQ(Count("APanel:OnCloseOver") + Count("BPanel:OnCloseOver") + Count("CPanel:OnCloseOver"), 0);
    EXPECT_TRUE(Sounds().empty());
    engine.RunFor(1.0);
    EXPECT_EQ(Count("BPanel:OnShowOver"), 0);
}

// A window destroyed behind the manager's back: closing everything passes over it, and its path
// opens a fresh window.
TEST_F(WindowTest, AWindowDestroyedElsewhereIsPassedOver) {
    AddWindow(kA);
    AddWindow(kB);
    Manager().ShowUI(kA);
    Manager().ShowUI(kB);
    Node::Destroy(Manager().GetUI(kA)->GetNode());
    engine.Tick(1.0f / 60);
    EXPECT_EQ(Manager().GetUI(kA), nullptr);
    NodeRef b = Manager().GetUI(kB)->GetNode();

    logLines.clear();
    Manager().CloseAllUI();
    EXPECT_EQ(LinesMentioning(logLines, kA), 1);
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(b.IsDestroyed());

    Manager().ShowUI(kA);
    Node::Destroy(Manager().GetUI(kA)->GetNode());
    engine.Tick(1.0f / 60);
    Manager().ShowUI(kA);
    EXPECT_NE(Manager().GetUI(kA), nullptr);
    EXPECT_EQ(built["APanel"], 3);
    Manager().CloseUI(kA);
    EXPECT_EQ(Manager().GetUI(kA), nullptr);
}

// Closing everything is final even for animations about to end in the same frame: a window
// arriving or leaving must not hear OnShowOver or OnCloseOver after it was swept away (its
// OnCloseOver could open a window of its own into the emptied registry).
TEST_F(WindowTest, CloseAllStopsAnimationsThatWouldEndThisFrame) {
    AddWindow(kA, {PanelShowType::Fade});   // 0.4 s out: 24 frames
    AddWindow(kB, {PanelShowType::Spread}); // 0.3 s in: 18 frames
    const auto frames = [this](int n) {
        for (int i = 0; i < n; ++i)
            engine.Tick(1.0f / 60);
    };
    Manager().ShowUI(kA);
    frames(30);
    Manager().CloseUI(kA);
    frames(6);
    Manager().ShowUI(kB);
    frames(17);
    // One frame more would end both.
    ASSERT_EQ(Count("APanel:OnCloseOver"), 0);
    ASSERT_EQ(Count("BPanel:OnShowOver"), 0);

    Manager().CloseAllUI();
    frames(2);
    EXPECT_EQ(Count("APanel:OnCloseOver"), 0);
    EXPECT_EQ(Count("BPanel:OnShowOver"), 0);
    EXPECT_EQ(Manager().GetNode()->ChildCount(), 0u);
}
