#include "UiTestKit.h"

#include "backends/headless/ScriptedPointer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/ScreenCover.h"

#include <algorithm>
#include <cmath>

using namespace pv;
using namespace pv::test;

namespace {

struct Shape {
    const char* name;
    Vec2 window;   // points
    Vec2 drawable; // pixels
    float match;
    CanvasScaleMode mode;
    float scale;        // expected points per canvas unit
    PixelRect viewport; // expected canvas place in drawable pixels
};

const Shape kShapes[] = {
    {"reference", {1080, 1920}, {1080, 1920}, 0, CanvasScaleMode::MatchWidthOrHeight, 1, {0, 0, 1080, 1920}},
    {"half size", {540, 960}, {540, 960}, 0, CanvasScaleMode::MatchWidthOrHeight, 0.5f, {0, 0, 540, 960}},
    // A tall phone following the width: bars above and below.
    {"tall, width",
     {1080, 2340},
     {1080, 2340},
     0,
     CanvasScaleMode::MatchWidthOrHeight,
     1,
     {0, 210, 1080, 1920}},
    // The same phone following the height: the canvas is cut at the sides.
    {"tall, height",
     {1080, 2340},
     {1080, 2340},
     1,
     CanvasScaleMode::MatchWidthOrHeight,
     2340.0f / 1920.0f,
     {0, 0, 1080, 2340}},
    // Halfway on a log scale: the geometric mean of the two scales; cut at the sides, bars above and below.
    {"tall, blend",
     {1080, 2340},
     {1080, 2340},
     0.5f,
     CanvasScaleMode::MatchWidthOrHeight,
     std::sqrt(2340.0f / 1920.0f),
     {0, 110, 1080, 2120}},
    // A landscape desktop window fitted whole: bars left and right.
    {"landscape, fit",
     {1920, 1080},
     {1920, 1080},
     0,
     CanvasScaleMode::Fit,
     1080.0f / 1920.0f,
     {656, 0, 608, 1080}},
    {"landscape, fill",
     {1920, 1080},
     {1920, 1080},
     0,
     CanvasScaleMode::Fill,
     1920.0f / 1080.0f,
     {0, 0, 1920, 1080}},
    // A HiDPI window: two pixels per point, the same scale in points.
    {"hidpi", {540, 960}, {1080, 1920}, 0, CanvasScaleMode::MatchWidthOrHeight, 0.5f, {0, 0, 1080, 1920}},
};

} // namespace

TEST(CanvasMappingTest, MapsCanvasAndScreenBothWaysForEveryWindowShape) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const auto m = CanvasMapping::Compute({1080, 1920}, s.match, s.mode, s.window, s.drawable);
        EXPECT_NEAR(m.scale, s.scale, 1e-4f);
        EXPECT_EQ(m.ViewportPixels(), s.viewport);
        // The canvas centre is the window centre; the top-left canvas corner lands where the scale puts it.
        const Vec2 centre = m.CanvasToScreen({0, 0});
        EXPECT_NEAR(centre.x, s.window.x / 2, 1e-3f);
        EXPECT_NEAR(centre.y, s.window.y / 2, 1e-3f);
        const Vec2 corner = m.CanvasToScreen({-540, 960});
        EXPECT_NEAR(corner.x, s.window.x / 2 - 540 * s.scale, 1e-2f);
        EXPECT_NEAR(corner.y, s.window.y / 2 - 960 * s.scale, 1e-2f);
        const Vec2 pixel = m.CanvasToPixels({-540, 960});
        EXPECT_NEAR(pixel.x, corner.x * s.drawable.x / s.window.x, 1e-2f);
        for (Vec2 p : {Vec2{0, 0}, Vec2{-540, 960}, Vec2{300, -700}, Vec2{12.5f, 3.25f}}) {
            const Vec2 back = m.ScreenToCanvas(m.CanvasToScreen(p));
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
        }
    }
}

TEST(CanvasMappingTest, WindowWithoutAreaOrCanvasWithoutSizeNeverDividesByZero) {
    const auto none =
        CanvasMapping::Compute({1080, 1920}, 0.5f, CanvasScaleMode::MatchWidthOrHeight, {0, 0}, {0, 0});
    EXPECT_EQ(none.scale, 0);
    EXPECT_EQ(none.ScreenToCanvas({100, 100}), (Vec2{0, 0}));
    EXPECT_EQ(none.ViewportPixels(), (PixelRect{}));
    const auto flat = CanvasMapping::Compute({0, 0}, 0, CanvasScaleMode::Fit, {800, 0}, {800, 0});
    EXPECT_EQ(flat.scale, 0);
    const auto tiny =
        CanvasMapping::Compute({0, -5}, 0, CanvasScaleMode::MatchWidthOrHeight, {100, 100}, {100, 100});
    EXPECT_TRUE(std::isfinite(tiny.scale));
    EXPECT_GT(tiny.scale, 0);
}

TEST(CanvasMappingTest, ACanvasThatDoesNotClipDrawsOverTheWindowAndKnowsHowFarToGrowToCoverIt) {
    struct Cover {
        const char* name;
        Vec2 window;
        CanvasScaleMode mode;
        float factor; // the reference size times this covers the window
    };
    const Cover covers[] = {
        {"phone shape", {540, 960}, CanvasScaleMode::Fit, 1},
        {"tall phone, fit", {390, 844}, CanvasScaleMode::Fit, (844.0f / 1920) / (390.0f / 1080)},
        {"landscape, fit", {800, 600}, CanvasScaleMode::Fit, (800.0f / 1080) / (600.0f / 1920)},
        {"landscape, fill", {800, 600}, CanvasScaleMode::Fill, 1},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        auto m = CanvasMapping::Compute({1080, 1920}, 0, c.mode, c.window, c.window * 2);
        EXPECT_NEAR(m.CoverFactor(), c.factor, 1e-4f);
        m.clipToCanvas = false;
        EXPECT_EQ(m.ViewportPixels(),
                  (PixelRect{0, 0, static_cast<int>(c.window.x * 2), static_cast<int>(c.window.y * 2)}));
    }
    EXPECT_EQ(CanvasMapping::Compute({1080, 1920}, 0, CanvasScaleMode::Fit, {0, 0}, {0, 0}).CoverFactor(), 1);
}

class CanvasTest : public UiTest {};

TEST_F(CanvasTest, PointerLandsOnTheNodeUnderTheFingerInALetterBoxedHiDpiWindow) {
    Screen::SetSize({540, 1170}, {1080, 2340}); // a tall phone at two pixels per point
    Node* target = Box("target", {300, -600}, {100, 100});
    target->AddComponent<Graphic>();
    int downs = 0;
    struct Counter : Component {
        explicit Counter(int& n) : count(n) { ListenPointer(PointerEventType::Down); }
        void OnPointerDown(PointerEventData&) override { ++count; }
        int& count;
    };
    target->AddComponent<Counter>(downs);
    engine.Tick(1.0f / 60);
    // Scale 0.5 point per unit, 105 points of bar above the canvas.
    const Vec2 screen{270 + 300 * 0.5f, 585 + 600 * 0.5f};
    const Vec2 world = engine.Pointer().ScreenToWorld(screen);
    EXPECT_NEAR(world.x, 300, 1e-3f);
    EXPECT_NEAR(world.y, -600, 1e-3f);
    ScriptedPointer finger(engine);
    finger.UseScreenUnits(true);
    finger.Tap(screen);
    finger.Tap({screen.x + 40, screen.y}); // 80 canvas units off: beside the 100-unit box
    EXPECT_EQ(downs, 1);
}

TEST_F(CanvasTest, SecondCanvasIsScaledSoOneWorldSpaceServesBoth) {
    Screen::SetSize({1080, 2340});
    Node* dialogRoot = Node::Create("Dialogs");
    auto* dialogs = dialogRoot->AddComponent<Canvas>();
    dialogs->SetMatchWidthOrHeight(1); // follows the height: 1.21875 points per unit, the primary 1
    engine.Tick(1.0f / 60);
    ASSERT_EQ(Canvas::Primary(), canvas);
    Node* button = Node::Create("button", dialogRoot);
    button->anchoredPosition = {100, 200};
    const Vec2 onScreen = Canvas::WorldToScreen(button->WorldPosition().XY());
    const float s = 2340.0f / 1920.0f;
    EXPECT_NEAR(onScreen.x, 540 + 100 * s, 1e-2f);
    EXPECT_NEAR(onScreen.y, 1170 - 200 * s, 1e-2f);
    // Gone with the primary canvas, the other one takes over world space at its own scale.
    Node::Destroy(canvasNode);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(Canvas::Primary(), dialogs);
    EXPECT_NEAR(dialogRoot->localScale.x, 1, 1e-6f);
}

TEST_F(CanvasTest, ScreenCoverFollowsTheWindowThroughEveryResizeInTheCanvasShape) {
    canvas->SetScaleMode(CanvasScaleMode::Fit);
    canvas->SetClipsToCanvas(false);
    Node* cover = Node::Create("cover", canvasNode);
    cover->StretchToParent();
    cover->AddComponent<ScreenCover>();
    Node* inside = Box("inside", {0, -700}, {200, 100});
    // A desktop window dragged taller, then wider, then back to the phone's shape.
    for (Vec2 window : {Vec2{390, 844}, Vec2{800, 600}, Vec2{540, 960}}) {
        SCOPED_TRACE(window.x);
        Screen::SetSize(window);
        engine.Tick(1.0f / 60);
        const float scale = canvas->Mapping().scale;
        const Rect rect = cover->LocalRect();
        const Vec2 onScreen = rect.Size() * scale;
        EXPECT_GE(onScreen.x, window.x - 0.01f);
        EXPECT_GE(onScreen.y, window.y - 0.01f);
        // No larger than it takes: one side meets the window's edges exactly.
        EXPECT_NEAR(std::min(onScreen.x - window.x, onScreen.y - window.y), 0, 0.01f);
        EXPECT_NEAR(rect.width / rect.height, 1080.0f / 1920.0f, 1e-4f);
        const Vec2 centre = Canvas::WorldToScreen(cover->WorldPosition().XY());
        EXPECT_NEAR(centre.x, window.x / 2, 0.01f);
        EXPECT_NEAR(centre.y, window.y / 2, 0.01f);
        // The rest keeps the canvas's layout.
        EXPECT_EQ(inside->LocalRect().Size(), (Vec2{200, 100}));
    }
}
