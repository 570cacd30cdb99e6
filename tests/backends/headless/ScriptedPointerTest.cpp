/*
 * Plays scripted touches and the back key into a real engine, and runs that engine frame by frame
 * without a window. A scripted position is given in world units, turned into screen units, and
 * comes back to the node in world units, so a matching log proves both directions of the mapping.
 * The loop tests count frames, at 60 to the second.
 */
#include "backends/headless/ScriptedPointer.h"

#include "backends/headless/HeadlessLoop.h"
#include "engine/scene/Engine.h"
#include "engine/ui/PointerRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// Turns what reaches the node into text lines in the test's own log, so order and position can be
// compared in one go.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>& log) : m_log(log) {
        ListenPointer({PointerEventType::Down, PointerEventType::Up, PointerEventType::Click});
    }
    void OnPointerDown(PointerEventData& e) override { m_log.push_back("down " + Where(e)); }
    void OnPointerUp(PointerEventData& e) override { m_log.push_back("up " + Where(e)); }
    void OnPointerClick(PointerEventData&) override { m_log.push_back("click"); }
    void Update() override {
        // The back key is polled, not sent as a pointer event, so it is logged only if a frame
        // updates this component while the key counts as down.
        if (Engine::Current().GetInput().BackKeyDown()) m_log.push_back("back");
    }

private:
    static std::string Where(const PointerEventData& e) {
        return std::to_string(static_cast<int>(e.position.x)) + "," +
               std::to_string(static_cast<int>(e.position.y));
    }
    std::vector<std::string>& m_log;
};

TEST(ScriptedPointerTest, DeliversDownUpClickAndBackThroughTheEngineInWorldUnits) {
    Engine engine;
    // A canvas-like mapping: a 540 x 960 window onto a 1080 x 1920 canvas, origin at the centre, y up.
    engine.Pointer().SetScreenToWorld([](Vec2 s) { return Vec2{(s.x - 270) * 2, (480 - s.y) * 2}; });
    std::vector<std::string> log;
    Node* button = Node::Create("Button");
    button->anchoredPosition = {300, -600};
    button->sizeDelta = {200, 100};
    button->raycastTarget = true;
    button->AddComponent<Recorder>(log);

    ScriptedPointer finger(engine);
    // Only screen to world was supplied, so this checks its inverse: 300 / 2 + 270 = 420 and 480 +
    // 600 / 2 = 780.
    EXPECT_EQ(finger.WorldToScreen({300, -600}), (Vec2{420, 780}));
    finger.Tap({300, -600});
    EXPECT_EQ(log, (std::vector<std::string>{"down 300,-600", "up 300,-600", "click"}));

    // Sliding off the button before letting go releases it without a click.
    log.clear();
    // The release is still reported to the node that was pressed, with the position where the
    // finger ended.
    finger.Slide({300, -600}, {-300, 600}, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"down 300,-600", "up -300,600"}));
    EXPECT_FALSE(finger.IsPressed());

    log.clear();
    finger.Back();
    EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

TEST(HeadlessLoopTest, RunsWholeFramesAtAFixedStep) {
    Engine engine;
    HeadlessLoop loop(engine);
    loop.RunSeconds(1.0);
    EXPECT_EQ(engine.GetClock().FrameCount(), 60u);
    loop.RunFrames(3);
    EXPECT_EQ(loop.FramesRun(), 63u);
    EXPECT_NEAR(engine.GetClock().RealTime(), 63.0 / 60.0, 1e-5);
    int checks = 0;
    // Four frames for five checks (63 to 67): the condition is tested before a frame is run, so
    // one that already holds costs no frame.
    EXPECT_TRUE(loop.RunUntil([&] { return ++checks == 5; }, 1.0));
    EXPECT_EQ(loop.FramesRun(), 67u);
    // A condition that stays false ends at the time limit: 0.5 s is 30 frames, 67 + 30 = 97.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 0.5));
    EXPECT_EQ(loop.FramesRun(), 97u);
}

} // namespace
