// The small components templates carry, each on a bare node of a headless engine.
#include "engine/render/Mesh.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "ui/ColorGradualChange.h"
#include "ui/InputFieldNoEmoji.h"
#include "ui/JellyAnimition.h"
#include "ui/ScreenAdaptate.h"
#include "ui/TextCalPositionUtil.h"
#include "ui/TouchEventListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Components : public ::testing::Test {
protected:
    // Runs the fewest whole frames that cover the time. As a float, 1/60 is rounded slightly up,
    // so 15 steps already reach 0.25 and no sixteenth frame runs.
    void RunFor(double seconds) {
        for (double t = 0; t < seconds; t += kFrame)
            engine.Tick(kFrame);
    }
    Engine engine;
};

TEST_F(Components, CharacterPositionsOutsideTheTextAreTheElementsOrigin) {
    Node* node = Node::Create("Label");
    // Moved off zero so that a result of plain (0, 0) cannot pass for the element's origin.
    node->SetLocalPosition({120, -40, 0});
    auto* text = node->AddComponent<Text>();
    text->SetText("abc");
    const Vec3 origin = node->WorldPosition();
    for (const int index : {0, -1, 4, 99}) {
        SCOPED_TRACE(index);
        const Vec3 at = TextCalPositionUtil::GetPosAtText(nullptr, text, index);
        EXPECT_FLOAT_EQ(at.x, origin.x);
        EXPECT_FLOAT_EQ(at.y, origin.y);
    }
    // A string that does not occur in the text falls back to the origin just as an index outside
    // it does.
    const Vec3 missing = TextCalPositionUtil::GetPosAtText(nullptr, text, "zz");
    EXPECT_FLOAT_EQ(missing.x, origin.x);
    EXPECT_FLOAT_EQ(missing.y, origin.y);
}

TEST_F(Components, TheTouchListenerOfANodeIsMadeOnce) {
    Node* node = Node::Create("Touchable");
    TouchEventListener* first = TouchEventListener::Get(node);
    EXPECT_EQ(TouchEventListener::Get(node), first);
    // Equal pointers alone would not show a second listener added beside the first, so the
    // components are counted too.
    std::vector<TouchEventListener*> all;
    node->GetComponentsInChildren(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(Components, ReactivatedJellyStartsAgainFromScaleOne) {
    Node* node = Node::Create("Jelly");
    node->AddComponent<JellyAnimition>();
    RunFor(1.0);
    EXPECT_NE(node->localScale.x, 1.0f) << "it wobbles";
    // No frame runs between hiding the node and reading its scale, so the reset has to happen
    // during deactivation itself, and the scale must still be 1 right after reactivation.
    node->SetActive(false);
    EXPECT_EQ(node->localScale.x, 1.0f);
    EXPECT_EQ(node->localScale.y, 1.0f);
    node->SetActive(true);
    EXPECT_EQ(node->localScale.x, 1.0f);
    RunFor(1.0);
    EXPECT_NE(node->localScale.x, 1.0f) << "and wobbles again";
}

TEST_F(Components, TheScalerFollowsTheHeightOnScreensTallerThanTheReference) {
    // What counts is the shape, not the pixel count: 720 x 1600 has fewer rows than the reference,
    // but 1600 / 720 = 2.22 is above 1920 / 1080 = 1.78, so it matches the height. A screen of
    // exactly the reference shape matches the width.
    const struct {
        Vec2 screen;
        float match;
    } cases[] = {{{1080, 2340}, 1}, {{1080, 1920}, 0}, {{1440, 1920}, 0}, {{720, 1600}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.y);
        Screen::SetSize(c.screen);
        Node* root = Node::Create("Canvas");
        auto* canvas = root->AddComponent<Canvas>();
        canvas->SetReferenceResolution({1080, 1920});
        // Starts between the two possible answers, so both 0 and 1 must have been set by
        // AutoSetAdaptate.
        canvas->SetMatchWidthOrHeight(0.5f);
        root->AddComponent<ScreenAdaptate>()->AutoSetAdaptate();
        EXPECT_EQ(canvas->MatchWidthOrHeight(), c.match);
        Node::Destroy(root);
    }
}

TEST_F(Components, TheMiddleBandSplitsEveryQuadIntoFourTrianglesThroughItsMiddle) {
    Node* node = Node::Create("Title");
    node->SetSize({100, 40});
    auto* image = node->AddComponent<Image>();
    image->SetColor(Color::Rgba8(0, 0, 0));
    auto* gradient = node->AddComponent<ColorGradualChange>();
    gradient->color = Color::Rgba8(255, 200, 0);
    const Mesh& mesh = image->GetMesh();
    // Four corners and two side middles make 6 vertices, shared by 4 triangles through 12 indices.
    // Vertices 2 and 5 are the middles and take the gradient's colour, while the corners keep the
    // image's.
    ASSERT_EQ(mesh.vertices.size(), 6u);
    ASSERT_EQ(mesh.indices.size(), 12u);
    EXPECT_EQ(mesh.vertices[2].color, (Rgba8{255, 200, 0, 255}));
    EXPECT_EQ(mesh.vertices[5].color, (Rgba8{255, 200, 0, 255}));
    EXPECT_EQ(mesh.vertices[0].color, (Rgba8{0, 0, 0, 255}));
    // M1 halfway down the right edge, M2 halfway down the left.
    EXPECT_FLOAT_EQ(mesh.vertices[2].position.y,
                    (mesh.vertices[1].position.y + mesh.vertices[3].position.y) / 2);
    EXPECT_FLOAT_EQ(mesh.vertices[5].position.x, mesh.vertices[0].position.x);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 5, 2, 3, 4, 2, 4, 5}));

    gradient->isMid = false;
    // The mesh was already built with the band on, so the changed flag needs a Refresh before the
    // mesh is read again. It then has two triangles of three vertices each, the upper corners in
    // the gradient's colour and the lower ones in the image's.
    gradient->Refresh();
    const Mesh& whole = image->GetMesh();
    ASSERT_EQ(whole.vertices.size(), 6u) << "one vertex per triangle corner";
    for (const UIVertex& v : whole.vertices) {
        const bool top = v.position.y > 0;
        EXPECT_EQ(v.color, top ? (Rgba8{255, 200, 0, 255}) : (Rgba8{0, 0, 0, 255})) << v.position.y;
    }
}

TEST_F(Components, TheEmojiFilterKeepsWhatTheFontDraws) {
    // The private use case is split into two literals because a hex escape takes in all hex digits
    // that follow, and the letter b would become part of it. The dingbat cases pin both ends of
    // the removed range: U+2702 and U+27B0 go, U+2701 and U+27B1 stay.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Plum\xF0\x9F\x98\x80vale", "Plumvale"}, // U+1F600, beyond the BMP
        {"a\xEE\x80\x80"
         "b",
         "ab"},                                 // U+E000, private use
        {"x\xE2\x9C\x82y\xE2\x9E\xB0z", "xyz"}, // U+2702 and U+27B0, the ends of the dingbats
        {"\xE2\x9E\xB1 \xE2\x9C\x81", "\xE2\x9E\xB1 \xE2\x9C\x81"}, // just outside them
        {"\xEF\xB7\x90!", "!"},                                     // U+FDD0, never assigned
        {"第1关 café", "第1关 café"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(InputFieldNoEmoji::Filter(c.typed), c.kept);
    }
}

TEST_F(Components, ABurstFliesFallsAndEndsOnce) {
    Node* node = Node::Create("Sparks");
    auto* sparks = node->AddComponent<ParticleEmitter>();
    ParticleEmitter::Settings& s = sparks->Config();
    s.burst = 12;
    s.lifetime = 0.5f;
    // Equal limits leave no random spread, so any particle can stand for all twelve.
    s.speedMin = s.speedMax = 100;
    s.angleMin = s.angleMax = 0; // straight to the right
    s.gravity = {0, -400};
    int stopped = 0;
    sparks->OnStopped = [&stopped] { ++stopped; };
    sparks->Play();
    // The burst is out as soon as Play returns, before any frame has run.
    EXPECT_EQ(sparks->Particles().size(), 12u);
    RunFor(0.25);
    ASSERT_EQ(sparks->Particles().size(), 12u);
    // After 0.25 s a particle should be near x = 100 * 0.25 = 25 and y = -400 * 0.25 * 0.25 / 2 =
    // -12.5; the looser limits leave room for stepping in frames.
    EXPECT_GT(sparks->Particles()[0].position.x, 15.0f);
    EXPECT_LT(sparks->Particles()[0].position.y, -5.0f) << "gravity pulls them down";
    EXPECT_EQ(sparks->GetMesh().vertices.size(), 48u) << "a quad each, in one mesh";
    RunFor(0.5);
    EXPECT_TRUE(sparks->Particles().empty());
    EXPECT_FALSE(sparks->IsAlive());
    EXPECT_TRUE(sparks->GetMesh().vertices.empty());
    // Keeps running after the end to show that OnStopped is not called again on later frames.
    RunFor(0.5);
    EXPECT_EQ(stopped, 1);
}

TEST_F(Components, ARateEmitsForItsDurationThenStops) {
    Node* node = Node::Create("Fountain");
    auto* fountain = node->AddComponent<ParticleEmitter>();
    fountain->Config().rate = 60;
    fountain->Config().duration = 0.5f;
    fountain->Config().lifetime = 2;
    fountain->Play();
    RunFor(1.0);
    // 60 a second for 0.5 s makes 30, give or take a frame at either end. They live 2 s, so none
    // has died after 1 s, and the emitter has stopped emitting while its particles are still
    // there.
    EXPECT_NEAR(static_cast<double>(fountain->Particles().size()), 30.0, 2.0);
    EXPECT_FALSE(fountain->IsEmitting());
}

} // namespace
