#include "../ui/UiTestKit.h"

#include "backends/headless/HeadlessLoop.h"
#include "backends/headless/ScriptedPointer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <functional>

using namespace pv;
using namespace pv::test;

namespace {

// A still screen: a board picture, a label and a button, drawn through the scene renderer the way
// the game draws, one frame only when something looks different.
class DrawOnDemandTest : public UiTest {
protected:
    DrawOnDemandTest() {
        std::vector<std::uint8_t> pixels(16 * 16 * 4, 180);
        board = Box("board", {0, 200}, {300, 300});
        board->AddComponent<Image>()->SetSprite(atlas.Add("board", 16, 16, pixels.data()));
        label = Box("label", {0, -200}, {600, 100})->AddComponent<Text>();
        label->SetFont(MakeFont());
        label->SetText("Level 12");
        buttonNode = Box("button", {0, -500}, {200, 100});
        buttonNode->AddComponent<Image>();
        buttonNode->AddComponent<Button>();
        engine.SetFrameRenderer([this] { return scene.Render(); });
        loop.RunFrames(1); // the first frame always draws
    }
    std::size_t FramesDrawnOver(double seconds) {
        const std::size_t before = renderer.FrameCount();
        loop.RunSeconds(seconds);
        return renderer.FrameCount() - before;
    }

    SceneRenderer scene{renderer};
    HeadlessLoop loop{engine};
    Node* board = nullptr;
    Text* label = nullptr;
    Node* buttonNode = nullptr;
};

// Waits in a routine, as a delayed call does.
class Waiter : public Component {
public:
    void Wait(float seconds) { StartCoroutine(Body(seconds)); }

private:
    static Routine Body(float seconds) { co_await WaitForSeconds(seconds); }
};

} // namespace

TEST_F(DrawOnDemandTest, AStillSceneDrawsNothingUntilATweenOrATapChangesIt) {
    EXPECT_EQ(renderer.FrameCount(), 1u);
    EXPECT_EQ(FramesDrawnOver(2.0), 0u);
    EXPECT_FALSE(engine.LastFrameDrawn());

    // A tween draws every frame it moves, then the screen is still again.
    Tweens::AnchorPos(board, {100, 200}, 0.5f);
    EXPECT_GE(FramesDrawnOver(0.5), 25u);
    loop.RunFrames(2);
    EXPECT_EQ(FramesDrawnOver(2.0), 0u);

    // A tap on the button: its press feedback draws.
    const std::size_t beforeTap = renderer.FrameCount();
    ScriptedPointer(engine).Tap(buttonNode->WorldPosition().XY());
    loop.RunSeconds(1.0);
    EXPECT_GT(renderer.FrameCount(), beforeTap);
    EXPECT_EQ(FramesDrawnOver(2.0), 0u);
}

TEST_F(DrawOnDemandTest, EveryKindOfVisibleChangeDrawsOneFrameWithoutTellingTheRenderer) {
    // Each change is made the way game code makes it: a field written, a setter called.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"position field", [&] { board->anchoredPosition.x += 10; }},
        {"scale field",
         [&] {
             board->localScale = {0.9f, 0.9f, 1};
         }},
        {"rotation field", [&] { board->localRotationZ = 15; }},
        {"hidden", [&] { board->SetActive(false); }},
        {"shown again", [&] { board->SetActive(true); }},
        {"colour",
         [&] {
             board->GetComponent<Image>()->SetColor({1, 0, 0, 1});
         }},
        {"text", [&] { label->SetText("Level 13"); }},
        {"draw order", [&] { board->SetAsLastSibling(); }},
        {"new node",
         [&] {
             Box("toast", {0, 0}, {50, 50})->AddComponent<Image>();
         }},
        {"screen exposed", [] { Screen::Expose(); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(FramesDrawnOver(0.5), 1u) << name;
    }
}

TEST_F(DrawOnDemandTest, AnIdleLoopMaySleepUntilTheNextTimedWait) {
    const double limit = 1.0;
    loop.RunFrames(1);                                  // a frame that drew nothing
    EXPECT_DOUBLE_EQ(engine.IdleSeconds(limit), limit); // nothing scheduled: the longest sleep

    auto* waiter = board->AddComponent<Waiter>();
    waiter->Wait(0.5f);
    loop.RunFrames(1);
    EXPECT_NEAR(engine.IdleSeconds(limit), 0.5 - 1.0 / 60, 1e-3);
    engine.GetClock().SetTimeScale(2); // game time runs twice as fast: half the real wait
    EXPECT_NEAR(engine.IdleSeconds(limit), (0.5 - 1.0 / 60) / 2, 1e-3);
    engine.GetClock().SetTimeScale(0); // game time stands still: it never comes
    EXPECT_DOUBLE_EQ(engine.IdleSeconds(limit), limit);
    engine.GetClock().SetTimeScale(1);

    engine.WakeWithin(0.2); // a real-time timer asked for a frame
    EXPECT_NEAR(engine.IdleSeconds(limit), 0.2, 1e-9);

    Tweens::Scale(board, 2.0f, 1.0f); // something to animate: no sleep at all
    EXPECT_EQ(engine.IdleSeconds(limit), 0);
    engine.GetInput().PressBack(); // and neither while input waits
    EXPECT_EQ(engine.IdleSeconds(limit), 0);
}

TEST_F(DrawOnDemandTest, ASuspendedRendererDrawsNothingAndDrawsAgainWhenShown) {
    engine.SetRenderingSuspended(true);
    Tweens::AnchorPos(board, {100, 200}, 0.5f);
    EXPECT_EQ(FramesDrawnOver(1.0), 0u);
    engine.SetRenderingSuspended(false);
    EXPECT_EQ(FramesDrawnOver(0.5), 1u); // the end of the move, once
}
