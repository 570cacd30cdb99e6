#include "UiTestKit.h"

#include "backends/headless/ScriptedPointer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

#include <cmath>

using namespace pv;
using namespace pv::test;

namespace {

// A 400 x 400 vertical list view at the canvas centre; its content hangs from the top edge.
class ScrollRectTest : public UiTest {
protected:
    ScrollRectTest() {
        view = Box("view", {0, 0}, {400, 400});
        view->AddComponent<Graphic>();
        content = Node::Create("content", view);
        content->anchorMin = content->anchorMax = {0.5f, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {400, 4000};
        scroll = view->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        engine.Tick(1.0f / 60);
    }
    float Y() const { return content->anchoredPosition.y; }

    Node* view = nullptr;
    Node* content = nullptr;
    ScrollRect* scroll = nullptr;
    ScriptedPointer finger{engine};
};

} // namespace

TEST_F(ScrollRectTest, DragMovesTheContentWithTheFinger) {
    finger.Press({0, -100});
    for (int i = 1; i <= 10; ++i)
        finger.MoveTo({0, -100 + 20.0f * i});
    // The drag starts once the finger has moved past the threshold, then follows it exactly.
    const float moved = Y();
    EXPECT_GT(moved, 150);
    EXPECT_LE(moved, 200);
    finger.MoveTo({0, 150});
    EXPECT_NEAR(Y() - moved, 50, 1e-3f);
    finger.Release();
}

TEST_F(ScrollRectTest, InertiaDeceleratesAtTheRateAndComesToRest) {
    finger.Slide({0, -150}, {0, 150}, 5); // a quick flick upwards
    const float v0 = scroll->Velocity().y;
    ASSERT_GT(v0, 1000);
    EXPECT_EQ(scroll->Velocity().x, 0);
    const float released = Y();
    engine.RunFor(1.0);
    EXPECT_NEAR(scroll->Velocity().y / v0, 0.135f, 0.01f);
    EXPECT_GT(Y(), released);
    ASSERT_TRUE(engine.RunUntil([&] { return scroll->Velocity() == Vec2{}; }, 10));
    const float rest = Y();
    engine.RunFor(0.5);
    EXPECT_EQ(Y(), rest);
    // Coasting covers about v0 / ln(1 / rate) beyond the release point.
    EXPECT_NEAR(rest - released, v0 / std::log(1 / 0.135f), v0 * 0.05f);
}

TEST_F(ScrollRectTest, ElasticEdgeStretchesLessThanTheFingerAndSpringsBack) {
    finger.Press({0, 100});
    for (int i = 1; i <= 10; ++i)
        finger.MoveTo({0, 100 - 30.0f * i}); // pull the top of the list down by up to 300
    const float stretched = Y();
    EXPECT_LT(stretched, -50);
    EXPECT_GT(stretched, -290); // rubber band: less than the finger moved
    finger.Release();
    engine.RunFor(1.0);
    EXPECT_NEAR(Y(), 0, 0.5f);
    EXPECT_EQ(scroll->Velocity(), Vec2{});

    // Clamped lists never leave their edges.
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    finger.Slide({0, 100}, {0, -200}, 10);
    EXPECT_NEAR(Y(), 0, 0.01f);
}

TEST_F(ScrollRectTest, NormalizedPositionReadsAndWritesAndReportsChanges) {
    content->sizeDelta = {400, 1200};
    std::vector<float> reported;
    scroll->onValueChanged.AddListener([&](Vec2 p) { reported.push_back(p.y); });
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1); // the top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Y(), 800);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(Y(), 600);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.25f);
    engine.Tick(1.0f / 60);
    ASSERT_FALSE(reported.empty());
    EXPECT_FLOAT_EQ(reported.back(), 0.25f);
    // Content shorter than the view has nothing to scroll: an end, never a division by zero.
    content->sizeDelta = {400, 100};
    content->anchoredPosition = {};
    const float shortList = scroll->VerticalNormalizedPosition();
    EXPECT_TRUE(shortList == 0 || shortList == 1);
}

TEST_F(ScrollRectTest, SwitchedOffItNeitherDragsNorGlides) {
    finger.Slide({0, -150}, {0, 150}, 5);
    ASSERT_NE(scroll->Velocity(), Vec2{});
    scroll->SetEnabled(false);
    EXPECT_EQ(scroll->Velocity(), Vec2{});
    const float at = Y();
    engine.RunFor(0.5);
    finger.Slide({0, -150}, {0, 150}, 5);
    EXPECT_EQ(Y(), at);
}

TEST_F(ScrollRectTest, WheelAndTrackpadMoveTheListForwardAlongItsOwnAxis) {
    // Steps as the platform reports them: y up when turned away from the user, x up when pushed
    // right; the content moves by the sensitivity per step, the other way to the view.
    const struct {
        const char* name;
        bool horizontal;
        Vec2 steps;
        Vec2 moved;
    } cases[] = {
        {"wheel towards the user goes down the list", false, {0, -1}, {0, 60}},
        {"wheel away goes up", false, {0, 1}, {0, -60}},
        {"a trackpad's fraction of a step", false, {0, -0.25f}, {0, 15}},
        {"pushed right along a vertical list goes down it", false, {2, 0.5f}, {0, 120}},
        {"wheel towards the user goes right along a horizontal list", true, {0, -1}, {-60, 0}},
        {"pushed right goes right", true, {1, 0}, {-60, 0}},
        {"pushed left goes left", true, {-0.5f, 0.1f}, {30, 0}},
    };
    for (const auto& c : cases) {
        scroll->SetHorizontal(c.horizontal);
        scroll->SetVertical(!c.horizontal);
        content->sizeDelta = c.horizontal ? Vec2{4000, 400} : Vec2{400, 4000};
        content->anchoredPosition = c.horizontal ? Vec2{-1000, 0} : Vec2{0, 1000};
        engine.Tick(1.0f / 60);
        const Vec2 before = content->anchoredPosition;
        finger.Scroll({0, 0}, c.steps);
        const Vec2 moved = content->anchoredPosition - before;
        EXPECT_NEAR(moved.x, c.moved.x, 1e-3f) << c.name;
        EXPECT_NEAR(moved.y, c.moved.y, 1e-3f) << c.name;
    }
}
