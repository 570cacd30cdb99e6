#include "UiTestKit.h"

#include "backends/headless/ScriptedPointer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"

using namespace pv;
using namespace pv::test;

namespace {

// A 400 x 400 mask at the canvas centre (pixels 340..740 x 760..1160) with three children: inside,
// straddling its top edge, and wholly above it.
class MaskTest : public UiTest {
protected:
    MaskTest() {
        mask = Box("mask", {0, 0}, {400, 400});
        mask->AddComponent<RectMask2D>();
        inside = Child("inside", {0, 0});
        straddling = Child("straddling", {0, 200});
        outside = Child("outside", {0, 600});
        engine.Tick(1.0f / 60);
    }
    Node* Child(const char* name, Vec2 at) {
        Node* n = Box(name, at, {100, 100}, mask);
        n->AddComponent<Image>()->SetColor({1, 0, 0, 1});
        n->AddComponent<EventTrigger>()->Add(PointerEventType::Down,
                                             [this, name](PointerEventData&) { pressed.push_back(name); });
        return n;
    }
    Node* mask = nullptr;
    Node *inside = nullptr, *straddling = nullptr, *outside = nullptr;
    std::vector<std::string> pressed;
    SceneRenderer scene{renderer};
    ScriptedPointer finger{engine};
};

} // namespace

TEST_F(MaskTest, ChildrenOutsideTheMaskDrawNothingAndTheRestIsClippedToIt) {
    scene.Render();
    const auto& frame = renderer.LastFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].clip, (PixelRect{340, 760, 400, 400}));
    EXPECT_EQ(frame[0].vertices.size(), 8u); // inside and straddling, not outside
    for (const RenderVertex& v : frame[0].vertices)
        EXPECT_GT(v.y, 960 - 260 - 1e-3f); // nothing of the child centred 600 above the middle
    EXPECT_EQ(scene.LastFrame().culled, 1);

    // Nested masks intersect; a mask moved away from its children hides all of them.
    Node* inner = Box("inner", {0, 150}, {400, 100}, mask);
    inner->AddComponent<RectMask2D>();
    straddling->SetParent(inner);
    straddling->anchoredPosition = {0, 50};
    scene.Render();
    ASSERT_EQ(renderer.LastFrame().size(), 2u);
    EXPECT_EQ(renderer.LastFrame()[1].clip, (PixelRect{340, 760, 400, 100}));
    mask->anchoredPosition = {0, 2000};
    straddling->SetParent(mask);
    inside->anchoredPosition = {0, -2000};
    scene.Render();
    EXPECT_TRUE(renderer.LastFrame().empty());
}

TEST_F(MaskTest, OnlyThePartsInsideTheMaskTakeThePointer) {
    finger.Tap({0, 0});   // inside
    finger.Tap({0, 600}); // outside child, outside the mask
    finger.Tap({0, 180}); // straddling child, its half inside
    finger.Tap({0, 230}); // straddling child, its half outside
    EXPECT_EQ(pressed, (std::vector<std::string>{"inside", "straddling"}));
}
