#include "UiTestKit.h"

#include "engine/render/SceneRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/Outline.h"
#include "engine/ui/PointerRouter.h"

#include <algorithm>
#include <cmath>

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

TEST_F(UiTest, AnOutlineDrawsItsRimAllRoundUnderTheGraphicWithTheGraphicsOwnAlpha) {
    Node* node = Box("label", {0, 0}, {200, 100});
    auto* image = node->AddComponent<Image>();
    image->SetColor(Color::Rgba8(255, 240, 220, 128));
    auto* rim = node->AddComponent<Outline>();
    rim->color = Color::Rgba8(40, 20, 50, 200);
    rim->distance = 4;
    const Mesh& d = image->GetMesh();
    ASSERT_EQ(d.vertices.size(), 9u * 4u);
    ASSERT_EQ(d.indices.size(), 9u * 6u);
    // The graphic itself is the last quad, so it is drawn over its rim, where it was.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.vertices[32 + i].color, (Rgba8{255, 240, 220, 128}));
        EXPECT_EQ(d.indices[48 + i], d.indices[i] + 32u);
    }
    EXPECT_FLOAT_EQ(d.vertices[34].position.x - d.vertices[32].position.x, 200);
    // Every rim copy: the rim's colour at the graphic's share of its alpha, 4 units off all round.
    float left = 0, right = 0, top = 0, bottom = 0;
    for (int copy = 0; copy < 8; ++copy) {
        const UIVertex& corner = d.vertices[copy * 4];
        EXPECT_EQ(corner.color, (Rgba8{40, 20, 50, 200 * 128 / 255}));
        const Vec2 shift = corner.position - d.vertices[32].position;
        EXPECT_NEAR(std::hypot(shift.x, shift.y), 4.0f, 0.01f) << copy;
        left = std::min(left, shift.x), right = std::max(right, shift.x);
        bottom = std::min(bottom, shift.y), top = std::max(top, shift.y);
    }
    EXPECT_FLOAT_EQ(left, -4);
    EXPECT_FLOAT_EQ(right, 4);
    EXPECT_FLOAT_EQ(bottom, -4);
    EXPECT_FLOAT_EQ(top, 4);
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
