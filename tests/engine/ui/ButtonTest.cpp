/*
 * Drives a Button with a scripted pointer and checks when it clicks, how it scales while held, and
 * how canvas groups, listener removal and an EventTrigger affect it. The fixture puts one 200 x
 * 100 button at the centre and counts its clicks through a listener. Pointer positions are in
 * canvas units, and time passes through the engine, so animation checks run it for a set time
 * before reading the scale.
 */
#include "UiTestKit.h"

#include "backends/headless/ScriptedPointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

using namespace pv;
using namespace pv::test;

namespace {

class ButtonTest : public UiTest {
protected:
    ButtonTest() {
        buttonNode = Box("button", {0, 0}, {200, 100});
        buttonNode->AddComponent<Image>();
        button = buttonNode->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    Node* buttonNode = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    ScriptedPointer finger{engine};
};

} // namespace

TEST_F(ButtonTest, ClicksOnlyWhenReleasedOverIt) {
    struct Case {
        const char* name;
        std::vector<Vec2> path; // press at the first point, move through the rest, release at the last
        int clicks;
    };
    // The button reaches 100 units to each side, so x = 300 is off it and x = 20 is on it. A click
    // needs both the press and the release on the button; leaving it in between does not matter.
    const Case cases[] = {
        {"tap", {{0, 0}}, 1},
        {"released beside", {{0, 0}, {300, 0}}, 0},
        {"slid off and back", {{0, 0}, {300, 0}, {20, 0}}, 1},
        {"small wobble", {{0, 0}, {4, 3}}, 1},
        {"pressed beside, released over", {{300, 0}, {0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all the cases, so the count starts again for each one.
        clicks = 0;
        finger.Press(c.path.front());
        for (std::size_t i = 1; i < c.path.size(); ++i)
            finger.MoveTo(c.path[i]);
        finger.Release();
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(ButtonTest, ShrinksWhileHeldAndSpringsBackEvenWhenTheGameIsPaused) {
    // A resting scale other than 1 shows that the shrink is relative: 2 x 0.95 = 1.9. It also has
    // to return to 2, not to 1.
    buttonNode->localScale = {2, 2, 1};
    engine.GetClock().SetTimeScale(0);
    finger.Press({0, 0});
    EXPECT_NEAR(buttonNode->localScale.x, 1.9f, 1e-5f);
    finger.MoveTo({500, 0}); // off the button: it lets go
    engine.RunFor(0.2);
    EXPECT_NEAR(buttonNode->localScale.x, 2, 1e-5f);
    finger.MoveTo({0, 0}); // back on while still held
    EXPECT_NEAR(buttonNode->localScale.x, 1.9f, 1e-5f);
    finger.Release();
    // Catches the spring partway: after 0.05 s the scale lies between 1.9 and 2, and 0.1 s later
    // it has arrived. The time scale is still 0, so this animation runs on real time.
    engine.RunFor(0.05);
    EXPECT_GT(buttonNode->localScale.x, 1.9f);
    EXPECT_LT(buttonNode->localScale.x, 2);
    engine.RunFor(0.1);
    EXPECT_EQ(buttonNode->localScale, (Vec3{2, 2, 1}));
    // Closed mid-press: never left shrunken.
    finger.Press({0, 0});
    // No frame runs after this, so deactivation itself has to restore the scale.
    buttonNode->SetActive(false);
    EXPECT_EQ(buttonNode->localScale, (Vec3{2, 2, 1}));
    finger.Release();
}

TEST_F(ButtonTest, GroupsDecideWhetherItCanBeUsedAndWhetherTouchesReachIt) {
    Node* window = Box("window", {0, 0}, {600, 600});
    buttonNode->SetParent(window);
    auto* group = window->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    finger.Tap({0, 0});
    EXPECT_EQ(clicks, 0);
    // Read straight after the tap, before a spring back could finish, so a full scale means the
    // disabled button never shrank.
    EXPECT_EQ(buttonNode->localScale.x, 1);
    group->SetInteractable(true);
    button->SetInteractable(false);
    finger.Tap({0, 0});
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);
    finger.Tap({0, 0});
    EXPECT_EQ(clicks, 1);

    // Touches pass through a group that does not block them, to what lies beneath.
    Node* under = Box("under", {0, 0}, {600, 600});
    // Earlier siblings lie beneath later ones, so the window and its button cover this one until
    // the group stops blocking.
    under->SetAsFirstSibling();
    under->AddComponent<Image>();
    int underClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });
    group->SetBlocksRaycasts(false);
    finger.Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(underClicks, 1);
}

TEST_F(ButtonTest, ListenersRemovedDuringAClickAreNotCalled) {
    int later = 0;
    int laterId = 0;
    // The id is captured by reference because it is only assigned on the next line. Listeners run
    // in the order they were added, so this one removes the last while the click is still being
    // delivered.
    button->onClick.AddListener([&] { button->onClick.RemoveListener(laterId); });
    laterId = button->onClick.AddListener([&] { ++later; });
    finger.Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 0);
}

TEST_F(ButtonTest, EventTriggerHearsItsKindsAndLetsOtherKindsThrough) {
    Node* view = Box("view", {0, -500}, {400, 400});
    view->AddComponent<Image>();
    Node* content = Box("content", {0, 0}, {400, 1200}, view);
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    Node* cell = Box("cell", {0, 0}, {400, 100}, content);
    cell->AddComponent<Image>();
    auto* trigger = cell->AddComponent<EventTrigger>();
    std::vector<std::string> heard;
    trigger->Add(PointerEventType::Click, [&](PointerEventData&) { heard.push_back("click"); });
    trigger->Add(PointerEventType::Down, [&](PointerEventData&) { heard.push_back("down"); });
    const int upId = trigger->Add(PointerEventType::Up, [&](PointerEventData&) { heard.push_back("up"); });
    finger.Tap({0, -500});
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "click"}));
    trigger->Remove(upId);
    // The trigger no longer listens for Up, and the slide becomes a drag instead of a click, so
    // Down is the only kind heard afterwards.
    heard.clear();
    const float before = content->anchoredPosition.y;
    // The finger moves up 200 units. The trigger has no drag handler, so the drag reaches the
    // ScrollRect above it in the hierarchy.
    finger.Slide({0, -550}, {0, -350}, 10); // a drag on the cell scrolls the list
    EXPECT_GT(content->anchoredPosition.y, before + 100);
    EXPECT_EQ(heard, (std::vector<std::string>{"down"}));
}
