// The sparks a prize comes out with (a gift opened, the wheel's prize): drawn in the same atlas call
// as the window under them, faded out together, and gone once their last glint is.
#include "engine/ui/UiTestKit.h"

#include "engine/render/SceneRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "ui/SparkleBurst.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pv;
using namespace pv::test;

namespace {

class Celebration : public UiTest {
protected:
    void RunFor(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60)
            engine.Tick(1.0f / 60);
    }
    std::vector<ParticleEmitter*> Emitters(Node* node) {
        std::vector<ParticleEmitter*> all;
        node->GetComponentsInChildren(all);
        return all;
    }
    SceneRenderer scene{renderer};
};

TEST_F(Celebration, SparksBatchWithTheWindowFadeOutTogetherAndGoAway) {
    scene.SetWhiteSprite(atlas.White());
    std::vector<std::uint8_t> pixels(32 * 32 * 4, 200);
    Node* page = Box("Page", {0, 0}, {800, 800});
    page->AddComponent<Image>()->SetSprite(atlas.Add("panel", 32, 32, pixels.data()));

    Node* node = SparkleBurst::Celebrate(page, {0, 50}, 20);
    const NodeRef celebration(node);
    RunFor(0.3);
    const auto emitters = Emitters(node);
    ASSERT_EQ(emitters.size(), 2u); // the burst and the glints
    std::size_t particles = 0;
    for (const ParticleEmitter* e : emitters)
        particles += e->Particles().size();
    EXPECT_GT(particles, 20u) << "the burst and the first glints";
    scene.Render();
    ASSERT_EQ(renderer.LastFrame().size(), 1u) << "one call for the window and its sparks";
    EXPECT_EQ(renderer.LastFrame()[0].vertices.size(), 4u * (1u + particles));

    RunFor(SparkleBurst::CelebrationFadeAt - 0.3 + SparkleBurst::CelebrationFade + 0.05);
    for (const ParticleEmitter* e : emitters)
        EXPECT_FLOAT_EQ(e->Alpha(), 0.0f) << "faded out together";
    EXPECT_TRUE(celebration.Get()) << "still there while glints live";
    RunFor(2.0);
    EXPECT_FALSE(celebration.Get());
    EXPECT_TRUE(page->ActiveSelf());
}

} // namespace
