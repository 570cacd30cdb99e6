/*
 * Exercises the process-wide event bus, which keeps a list of callbacks under each event name. The
 * fixture empties the bus before a test and destroys it afterwards, so callbacks that point at the
 * fixture's own listeners do not reach the next test. Listeners append a tag to one shared log,
 * and the tests compare that log with the expected calls in order. The later tests disturb a
 * dispatch from inside, by editing the list, throwing, or destroying the bus.
 */
#include "services/EventManager.h"
#include "engine/scene/Engine.h"
#include "services/EventName.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Both handlers dereference log unchecked, so it must be set before the first event arrives. Two
// methods of one signature allow callbacks that share an owner and differ only in the method.
struct Listener {
    std::string name;
    std::vector<std::string>* log = nullptr;
    void OnA(const EventInfo&) { log->push_back(name + ".A"); }
    void OnB(const EventInfo&) { log->push_back(name + ".B"); }
};

void FreeHandler(const EventInfo&) {}
void OtherFreeHandler(const EventInfo&) {}

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { EventManager::Instance().RemoveAllEvent(); }
    // Goes through Instance() and not bus, because a test may already have destroyed the object
    // that bus was bound to. The next test gets a new fixture and binds again.
    void TearDown() override { EventManager::Instance().Destroy(); }

    EventManager& bus = EventManager::Instance();
    std::vector<std::string> calls;
    Listener x{"x", &calls};
    Listener y{"y", &calls};
};

} // namespace

TEST_F(EventManagerTest, CallbacksAreIdentifiedByOwnerAndMethod) {
    const auto xa = EventDelegateCallback::Of(&x, &Listener::OnA);
    // A lambda has no owner or method to compare, so its identity comes from the callback object
    // built around it: a copy stays equal, while a second lambda with the same empty body does
    // not.
    const EventDelegateCallback lambda = [](const EventInfo&) {};
    const EventDelegateCallback copy = lambda;
    struct Case {
        EventDelegateCallback a, b;
        bool equal;
    };
    const Case cases[] = {
        {xa, EventDelegateCallback::Of(&x, &Listener::OnA), true},
        {xa, EventDelegateCallback::Of(&y, &Listener::OnA), false},
        {xa, EventDelegateCallback::Of(&x, &Listener::OnB), false},
        {lambda, copy, true},
        {lambda, EventDelegateCallback([](const EventInfo&) {}), false},
        {EventDelegateCallback(&FreeHandler), EventDelegateCallback(&FreeHandler), true},
        {EventDelegateCallback(&FreeHandler), EventDelegateCallback(&OtherFreeHandler), false},
        {EventDelegateCallback(), EventDelegateCallback(nullptr), true},
        {EventDelegateCallback(), xa, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
}

// The bus keeps duplicates as separate entries. Two registrations give two calls, the first
// removal leaves one, and the second leaves none, at which point the name itself no longer counts
// as present.
TEST_F(EventManagerTest, DuplicateRegistrationRunsTwiceAndEachRemovalTakesOne) {
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.TriggerEvent("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "x.A"}));

    calls.clear();
    bus.RemoveEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA)); // made afresh
    bus.TriggerEvent("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"x.A"}));

    calls.clear();
    bus.RemoveEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    EXPECT_FALSE(bus.HasEvent("X"));
    bus.TriggerEvent("X");
    EXPECT_TRUE(calls.empty());
}

// X holds x.A, x.B, x.A, y.A. Taking out one x.A and the x.B leaves x.A, y.A in registration
// order, and the same callback under Y is untouched because removal looks at one name only.
TEST_F(EventManagerTest, RemovalTakesTheLastEqualOccurrenceOnly) {
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnB));
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RegisterEvent("X", EventDelegateCallback::Of(&y, &Listener::OnA));
    bus.RegisterEvent("Y", EventDelegateCallback::Of(&x, &Listener::OnA));

    bus.RemoveEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RemoveEvent("X", EventDelegateCallback::Of(&x, &Listener::OnB));
    bus.TriggerEvent("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "y.A"}));
    EXPECT_EQ(bus.CallbackCount("Y"), 1u); // other names keep theirs
}

TEST_F(EventManagerTest, UnknownNamesEmptyNamesAndEmptyCallbacksAreIgnored) {
    bus.TriggerEvent("NOBODY");
    bus.RemoveEvent("NOBODY", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RegisterEvent("", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RegisterEvent("X", EventDelegateCallback());
    // A null owner makes the callback count as empty, like the line above. Listener is spelled out
    // because nullptr carries no type to deduce it from.
    bus.RegisterEvent("X", EventDelegateCallback::Of<Listener>(nullptr, &Listener::OnA));
    EXPECT_FALSE(bus.HasEvent(""));
    EXPECT_FALSE(bus.HasEvent("X"));

    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RemoveEvent("X", EventDelegateCallback::Of(&y, &Listener::OnA)); // not registered
    bus.RemoveAllEvent();
    bus.TriggerEvent("X");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, ADispatchCallsTheListAsItWasWhenItBegan) {
    // Declared before it is assigned so that the lambda can capture it by reference and later name
    // itself for removal. It must be assigned before it is registered.
    EventDelegateCallback self;
    const auto late = EventDelegateCallback::Of(&y, &Listener::OnB);
    self = [&](const EventInfo&) {
        calls.push_back("self");
        bus.RemoveEvent("X", self);
        bus.RegisterEvent("X", late);
        bus.RemoveEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA)); // still runs this time
    };
    bus.RegisterEvent("X", self);
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    bus.RegisterEvent("X", EventDelegateCallback::Of(&y, &Listener::OnA));

    // The first raise runs the three callbacks present at its start, although self has by then
    // edited the list. Those edits take out self and x.A and append y.B, so the second raise finds
    // y.A, y.B.
    bus.TriggerEvent("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "x.A", "y.A"}));

    calls.clear();
    bus.TriggerEvent("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"y.A", "y.B"}));
}

TEST_F(EventManagerTest, ValuesArriveAsRaised) {
    std::vector<EventInfo> seen;
    bus.RegisterEvent("X", [&](const EventInfo& info) { seen.push_back(info); });

    bus.TriggerEvent("X");
    bus.TriggerEvent("X", std::any(42));
    // The text is wrapped in std::string because std::any keeps the exact type it is given; a bare
    // literal would be stored as const char* and the any_cast<std::string> below would throw.
    bus.TriggerEvent("X", std::vector<std::any>{std::string("a"), 7});
    bus.TriggerEvent("X", std::vector<std::any>{});

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Name, "X");
    EXPECT_FALSE(seen[0].Value.has_value());
    EXPECT_FALSE(seen[0].ValueList.has_value());

    EXPECT_EQ(std::any_cast<int>(seen[1].Value), 42);
    EXPECT_FALSE(seen[1].ValueList.has_value());

    EXPECT_FALSE(seen[2].Value.has_value());
    ASSERT_TRUE(seen[2].ValueList.has_value());
    ASSERT_EQ(seen[2].ValueList->size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>((*seen[2].ValueList)[0]), "a");
    EXPECT_EQ(std::any_cast<int>((*seen[2].ValueList)[1]), 7);

    ASSERT_TRUE(seen[3].ValueList.has_value()); // an empty list is still a list
    EXPECT_TRUE(seen[3].ValueList->empty());
}

// The exception leaves through TriggerEvent, so x.A, registered later, does not run. Both
// registrations stay, hence the count of 2.
TEST_F(EventManagerTest, AThrowingListenerEndsTheDispatchAndReachesTheRaiser) {
    bus.RegisterEvent("X", [](const EventInfo&) { throw std::runtime_error("listener failed"); });
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    EXPECT_THROW(bus.TriggerEvent("X"), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bus.CallbackCount("X"), 2u);
}

namespace {
// Registers in Awake and has no matching removal, which leaves its callback on the bus when the
// component goes.
struct ThemeItem : Component {
    int refreshes = 0;
    void Awake() override {
        EventManager::Instance().RegisterEvent(EventName::UI_THEME_REFRESH,
                                               EventDelegateCallback::Of(this, &ThemeItem::OnThemeRefresh));
    }
    void OnThemeRefresh(const EventInfo&) { ++refreshes; }
};
} // namespace

TEST_F(EventManagerTest, AComponentThatForgotToUnregisterIsNotCalledAfterItIsDestroyed) {
    Engine engine;
    Node* node = Node::Create("item");
    auto* item = node->AddComponent<ThemeItem>();
    bus.TriggerEvent(EventName::UI_THEME_REFRESH);
    EXPECT_EQ(item->refreshes, 1);

    Node::Destroy(node);
    // Gives the engine a frame to finish the destruction before the next raise. From here item
    // must not be read, so the check below asks the bus instead.
    engine.Tick(kFrame);
    bus.TriggerEvent(EventName::UI_THEME_REFRESH); // would reach freed memory otherwise
    // The entry is skipped, not dropped: a raise after the owner's death leaves it in the count.
    EXPECT_EQ(bus.CallbackCount(EventName::UI_THEME_REFRESH), 1u);
}

TEST_F(EventManagerTest, AListenerMayDestroyTheBusMidDispatch) {
    bus.RegisterEvent("X", [](const EventInfo&) { EventManager::Instance().Destroy(); });
    bus.RegisterEvent("X", EventDelegateCallback::Of(&x, &Listener::OnA));
    // The dispatch carries on with x.A even though the first listener has destroyed the bus. After
    // this line bus no longer refers to a live object, so the last check calls Instance() again.
    bus.TriggerEvent("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"x.A"}));
    EXPECT_FALSE(EventManager::Instance().HasEvent("X")); // a fresh bus
}
