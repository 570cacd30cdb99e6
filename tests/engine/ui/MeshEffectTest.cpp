#include "UiTestKit.h"

#include "engine/render/SceneRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/PointerRouter.h"

using namespace pv;
using namespace pv::test;

namespace {

// Splits every quad into a band through its middle, as a gradient effect does: six vertices and four
// triangles per quad.
class MiddleBand : public MeshEffect {
public:
    void ModifyMesh(Mesh& mesh) override {
        ++calls;
        Mesh out;
        for (std::size_t e = 0; e + 3 < mesh.vertices.size(); e += 4) {
            const UIVertex a = mesh.vertices[e], b = mesh.vertices[e + 1], c = mesh.vertices[e + 2],
                           d = mesh.vertices[e + 3];
            UIVertex m1 = b, m2 = a;
            m1.position = (b.position + c.position) * 0.5f;
            m2.position = (a.position + d.position) * 0.5f;
            m1.color = m2.color = band;
            const auto o = static_cast<std::uint32_t>(out.vertices.size());
            out.vertices.insert(out.vertices.end(), {a, b, m1, c, d, m2});
            out.AddTriangle(o, o + 1, o + 2);
            out.AddTriangle(o, o + 2, o + 5);
            out.AddTriangle(o + 2, o + 3, o + 4);
            out.AddTriangle(o + 2, o + 4, o + 5);
        }
        mesh = std::move(out);
    }
    void SetBand(Rgba8 c) {
        band = c;
        SetGraphicDirty();
    }
    Rgba8 band{0, 255, 0, 255};
    int calls = 0;
};

// Halves every alpha; its place after the band shows the order effects run in.
class HalfAlpha : public MeshEffect {
public:
    void ModifyMesh(Mesh& mesh) override {
        for (auto& v : mesh.vertices)
            v.color.a = static_cast<std::uint8_t>(v.color.a / 2);
    }
};

} // namespace

TEST_F(UiTest, MeshEffectsRewriteTheMeshInComponentOrderBeforeItIsDrawn) {
    Node* node = Box("label", {0, 0}, {200, 100});
    node->AddComponent<Image>();
    auto* band = node->AddComponent<MiddleBand>();
    node->AddComponent<HalfAlpha>();
    SceneRenderer scene(renderer);
    scene.Render();
    ASSERT_EQ(renderer.LastFrame().size(), 1u);
    const RecordedDraw& d = renderer.LastFrame()[0];
    ASSERT_EQ(d.vertices.size(), 6u);
    EXPECT_EQ(d.indices.size(), 12u);
    EXPECT_EQ(d.vertices[2].color, (Rgba8{0, 255, 0, 127})); // the band, then halved
    EXPECT_EQ(d.vertices[0].color, (Rgba8{255, 255, 255, 127}));

    // Built once while nothing changes; rebuilt for a setting, a rect or a switched-off effect.
    scene.Render();
    EXPECT_EQ(band->calls, 1);
    band->SetBand({255, 0, 0, 255});
    scene.Render();
    EXPECT_EQ(band->calls, 2);
    EXPECT_EQ(renderer.LastFrame()[0].vertices[2].color, (Rgba8{255, 0, 0, 127}));
    node->sizeDelta = {300, 100};
    scene.Render();
    EXPECT_EQ(band->calls, 3);
    band->SetEnabled(false);
    scene.Render();
    EXPECT_EQ(renderer.LastFrame()[0].vertices.size(), 4u);
    EXPECT_EQ(band->calls, 3);
}

TEST_F(UiTest, GraphicsAreRayCastTargetsWhileEnabled) {
    Node* node = Box("image", {0, 0}, {100, 100});
    auto* image = node->AddComponent<Image>();
    EXPECT_TRUE(node->raycastTarget);
    image->SetEnabled(false);
    EXPECT_FALSE(node->raycastTarget);
    image->SetEnabled(true);
    image->SetRaycastTarget(false);
    EXPECT_FALSE(node->raycastTarget);
    EXPECT_EQ(engine.Pointer().Raycast({0, 0}), nullptr);
}
