/*
 * Feeds raw pointer events to an engine and compares what the components receive, in order, with
 * an expected list. Tiles carry a component that writes its node's name and the event to a shared
 * log, and a second component logs drags. Each raw event gets its own tick, so the log can be read
 * straight after sending.
 */
#include "engine/scene/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// Outlives each test, so SetUp empties it; otherwise one test's events would show up in the next
// one's list.
std::vector<std::string> g_events;

class Listener : public Component {
public:
    Listener() {
        ListenPointer({PointerEventType::Down, PointerEventType::Up, PointerEventType::Enter, PointerEventType::Exit,
                       PointerEventType::Click});
    }
    void OnPointerDown(PointerEventData&) override { g_events.push_back(Name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { g_events.push_back(Name() + ".up"); }
    void OnPointerEnter(PointerEventData&) override { g_events.push_back(Name() + ".enter"); }
    void OnPointerExit(PointerEventData&) override { g_events.push_back(Name() + ".exit"); }
    void OnPointerClick(PointerEventData&) override { g_events.push_back(Name() + ".click"); }
    std::string Name() const { return GetNode()->Name(); }
};

class Dragger : public Component {
public:
    Dragger() { ListenPointer({PointerEventType::BeginDrag, PointerEventType::Drag, PointerEventType::EndDrag}); }
    void OnBeginDrag(PointerEventData&) override { g_events.push_back("begin-drag"); }
    void OnDrag(PointerEventData& e) override { g_events.push_back("drag " + std::to_string(int(e.position.x))); }
    void OnEndDrag(PointerEventData&) override { g_events.push_back("end-drag"); }
};

class PointerRouterTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }

    // The tile is centred on its position and reaches 50 units each way: one at x 40 covers -10 to
    // 90.
    Node* Tile(const char* name, Vec2 at, Node* parent = nullptr) {
        Node* n = Node::Create(name, parent);
        n->sizeDelta = {100, 100};
        n->anchoredPosition = at;
        n->raycastTarget = true;
        n->AddComponent<Listener>();
        return n;
    }
    void Send(RawPointerKind kind, Vec2 at) {
        engine.GetInput().Push({kind, at, {}, 0});
        engine.Tick(1.0f / 60);
    }
    Engine engine;
};

} // namespace

// At x 30 both tiles lie under the finger and the later one wins; at -30 only "under" does. The
// release still goes to "over", where the press began, and neither tile gets a click. Lifting the
// finger also ends the hover, hence the last exit.
TEST_F(PointerRouterTest, TopmostTargetTakesThePressAndUpGoesToThePressOrigin) {
    Tile("under", {0, 0});
    Tile("over", {40, 0}); // later sibling: drawn on top where they overlap
    Send(RawPointerKind::Down, {30, 0});
    Send(RawPointerKind::Move, {-30, 0});
    Send(RawPointerKind::Up, {-30, 0});
    EXPECT_EQ(g_events, (std::vector<std::string>{"over.enter", "over.down", "over.exit", "under.enter", "over.up",
                                                  "under.exit"}));
}

TEST_F(PointerRouterTest, ClickOnlyWhenReleasedOverThePressOrigin) {
    Tile("button", {0, 0});
    Send(RawPointerKind::Down, {0, 0});
    // Still inside the tile, so a small slide keeps the click; the release at x 300 below is
    // outside and gives none.
    Send(RawPointerKind::Up, {10, 10});
    Send(RawPointerKind::Down, {0, 0});
    Send(RawPointerKind::Up, {300, 0});
    int clicks = 0;
    for (auto& e : g_events)
        clicks += e == "button.click";
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouterTest, EventsBubbleToTheNearestListeningAncestor) {
    Node* button = Tile("button", {0, 0});
    Node* label = Node::Create("label", button);
    label->sizeDelta = {50, 50};
    label->raycastTarget = true; // hit, but listens to nothing
    // The label is what gets hit, but the button above it hears everything. Press and release both
    // resolve to the button, so it gets the click too.
    Send(RawPointerKind::Down, {0, 0});
    Send(RawPointerKind::Up, {0, 0});
    EXPECT_EQ(g_events, (std::vector<std::string>{"button.enter", "button.down", "button.up", "button.click",
                                                  "button.exit"}));
}

TEST_F(PointerRouterTest, SlidingAcrossTilesEntersAndExitsWhilePressed) {
    Tile("a", {0, 0});
    Tile("b", {200, 0});
    Send(RawPointerKind::Move, {0, 0}); // no finger down: nothing
    EXPECT_TRUE(g_events.empty());
    Send(RawPointerKind::Down, {0, 0});
    // Tile "a" ends at x 50 and "b" starts at 150, so here "a" is left and nothing is entered. The
    // release at "b" still goes to "a".
    Send(RawPointerKind::Move, {100, 0}); // between tiles
    Send(RawPointerKind::Move, {200, 0});
    Send(RawPointerKind::Up, {200, 0});
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.down", "a.exit", "b.enter", "a.up", "b.exit"}));
}

TEST_F(PointerRouterTest, DragBeginsOnlyPastTheThreshold) {
    Node* list = Node::Create("list");
    list->sizeDelta = {1000, 1000};
    list->raycastTarget = true;
    list->AddComponent<Dragger>();
    engine.Pointer().SetDragThreshold(10);
    Send(RawPointerKind::Down, {0, 0});
    Send(RawPointerKind::Move, {9, 0});
    EXPECT_TRUE(g_events.empty());
    // 9 units stay under the threshold of 10 and 12 pass it. The move that starts the drag is also
    // delivered as its first drag, at its full position and not the distance past the threshold.
    Send(RawPointerKind::Move, {12, 0});
    Send(RawPointerKind::Move, {30, 0});
    Send(RawPointerKind::Up, {30, 0});
    EXPECT_EQ(g_events, (std::vector<std::string>{"begin-drag", "drag 12", "drag 30", "end-drag"}));
}

TEST_F(PointerRouterTest, InactiveOrDestroyedNodesDoNotTakeThePointer) {
    Node* hidden = Tile("hidden", {0, 0});
    hidden->SetActive(false);
    Send(RawPointerKind::Down, {0, 0});
    Send(RawPointerKind::Up, {0, 0});
    EXPECT_TRUE(g_events.empty());
    Node* gone = Tile("gone", {0, 0});
    Send(RawPointerKind::Down, {0, 0});
    // Destroyed between press and release, with a tick in between, so the node gets neither an up
    // nor an exit.
    Node::Destroy(gone);
    engine.Tick(1.0f / 60);
    Send(RawPointerKind::Up, {0, 0}); // the press origin is gone: nothing to deliver, no crash
    EXPECT_EQ(g_events, (std::vector<std::string>{"gone.enter", "gone.down"}));
}

TEST_F(PointerRouterTest, BackKeyIsLatchedForOneFrame) {
    // The press shows after the next tick and is cleared by the one after that, without any
    // release being sent.
    engine.GetInput().PressBack();
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
}
