// Contact between interface elements: circles and turned rectangles in canvas space, and the
// enter and exit notifications a watcher gets after the frame's tweens have moved things.
#include "UiTestKit.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/OverlapArea.h"

using namespace pv;
using namespace pv::test;

namespace {

class OverlapTest : public UiTest {};

} // namespace

TEST_F(OverlapTest, CirclesAndTurnedRectanglesTouchWhereTheirOutlinesMeet) {
    struct Case {
        const char* name;
        bool aCircle;
        Vec2 aAt;
        float aTurn;
        bool bCircle;
        Vec2 bAt;
        float bTurn;
        bool touch;
    };
    // Rectangles are 100 x 20; circles have radius 10.
    const Case cases[] = {
        {"circles apart", true, {0, 0}, 0, true, {21, 0}, 0, false},
        {"circles touching", true, {0, 0}, 0, true, {19, 0}, 0, true},
        {"circle beside a rectangle's end", false, {0, 0}, 0, true, {61, 0}, 0, false},
        {"the same rectangle turned upright misses it", false, {0, 0}, 90, true, {40, 0}, 0, false},
        {"circle past the end of an upright rectangle", false, {0, 0}, 90, true, {0, 55}, 0, true},
        {"circle by a corner, off the diagonal", false, {0, 0}, 0, true, {58, 18}, 0, false},
        {"rectangles crossed", false, {0, 0}, 0, false, {0, 0}, 90, true},
        {"a turned rectangle reaches one that is level", false, {0, 0}, 45, false, {60, 40}, 0, true},
        {"turned by 45, the same place misses", false, {0, 0}, -45, false, {60, 40}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* a = Box("a", c.aAt, {100, 20});
        a->localRotationZ = c.aTurn;
        Node* b = Box("b", c.bAt, {100, 20});
        b->localRotationZ = c.bTurn;
        auto* areaA = a->AddComponent<OverlapArea>();
        if (c.aCircle) areaA->SetCircle(10);
        auto* areaB = b->AddComponent<OverlapArea>();
        if (c.bCircle) areaB->SetCircle(10);
        EXPECT_EQ(areaA->Overlaps(*areaB), c.touch);
        EXPECT_EQ(areaB->Overlaps(*areaA), c.touch);
        Node::Destroy(a);
        Node::Destroy(b);
        engine.Tick(1.0f / 60);
    }
}

TEST_F(OverlapTest, AWatcherHearsEachPegThatPassesOnceOnEnterAndOnExit) {
    // A wheel of four pegs on a radius of 200 turns once under a tip at its top.
    Node* wheel = Box("wheel", {0, 0}, {400, 400});
    for (int i = 0; i < 4; ++i) {
        Node* peg = Box("peg", {0, 0}, {20, 20}, wheel);
        const float a = (90.0f + 45.0f + 90.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        peg->anchoredPosition = {200 * std::cos(a), 200 * std::sin(a)};
        peg->SetTag("Peg");
        peg->AddComponent<OverlapArea>()->SetCircle(10);
    }
    Node* decoy = Box("decoy", {0, 200}, {20, 20});
    decoy->AddComponent<OverlapArea>(); // another tag: never heard
    Node* tip = Box("tip", {0, 200}, {10, 30});
    auto* watcher = tip->AddComponent<OverlapArea>();
    watcher->Watch("Peg");
    int entered = 0, left = 0;
    watcher->onEnter = [&](OverlapArea& other) {
        EXPECT_EQ(other.GetNode()->Tag(), "Peg");
        ++entered;
    };
    watcher->onExit = [&](OverlapArea&) { ++left; };

    Tweens::RotateZ(wheel, -360.0f, 2.0f, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    engine.RunFor(2.1, 1.0f / 60);
    EXPECT_EQ(entered, 4);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(watcher->TouchingCount(), 0u);

    // A peg switched off while touching ends the contact, and a wheel standing still sets off no
    // further contacts.
    wheel->localRotationZ = -45;
    engine.Tick(1.0f / 60);
    EXPECT_EQ(entered, 5);
    wheel->SetActive(false);
    engine.RunFor(0.2, 1.0f / 60);
    EXPECT_EQ(watcher->TouchingCount(), 0u);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(entered, 5);
}
