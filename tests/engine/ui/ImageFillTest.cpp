#include "UiTestKit.h"

#include "engine/ui/Image.h"

#include <cmath>

using namespace pv;
using namespace pv::test;

namespace {

// Area covered by the mesh's triangles.
float Area(const Mesh& m) {
    float area = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec2 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                   c = m.vertices[m.indices[t + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

// Whether the centre of mass of the covered area lies in the given direction from the rect centre.
Vec2 Centroid(const Mesh& m) {
    float area = 0;
    Vec2 sum;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec2 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                   c = m.vertices[m.indices[t + 2]].position;
        const float w = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        sum += (a + b + c) * (w / 3);
        area += w;
    }
    return area > 0 ? sum / area : Vec2{};
}

class ImageFillTest : public UiTest {
protected:
    Image* MakeImage(Vec2 size) {
        Node* n = Box("image", {0, 0}, size);
        auto* image = n->AddComponent<Image>();
        // A 100 x 50 picture at (20, 10) in a 200 x 100 texture.
        image->SetSprite(Sprite::Create("bar", 7, {200, 100}, {20, 10, 100, 50}));
        return image;
    }
};

} // namespace

TEST_F(ImageFillTest, LinearFillsCutTheQuadAndItsPictureAtTheFraction) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect rect;  // expected covered rect (the image is 200 x 100 around its centre)
        Vec2 uvMin; // expected top-left texture coordinate
        Vec2 uvMax;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {-100, -50, 50, 100}, {0.1f, 0.1f}, {0.225f, 0.6f}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {50, -50, 50, 100}, {0.475f, 0.1f}, {0.6f, 0.6f}},
        {Image::FillMethod::Vertical, 0, 0.4f, {-100, -50, 200, 40}, {0.1f, 0.4f}, {0.6f, 0.6f}},
        {Image::FillMethod::Vertical, 1, 0.4f, {-100, 10, 200, 40}, {0.1f, 0.1f}, {0.6f, 0.3f}},
    };
    Image* image = MakeImage({200, 100});
    image->SetType(Image::Type::Filled);
    for (const Case& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        const Mesh& m = image->GetMesh();
        ASSERT_EQ(m.vertices.size(), 4u);
        const Rect b = m.Bounds();
        EXPECT_NEAR(b.x, c.rect.x, 1e-3f);
        EXPECT_NEAR(b.y, c.rect.y, 1e-3f);
        EXPECT_NEAR(b.width, c.rect.width, 1e-3f);
        EXPECT_NEAR(b.height, c.rect.height, 1e-3f);
        // Top-left vertex first, bottom-right third.
        EXPECT_NEAR(m.vertices[0].uv.x, c.uvMin.x, 1e-4f);
        EXPECT_NEAR(m.vertices[0].uv.y, c.uvMin.y, 1e-4f);
        EXPECT_NEAR(m.vertices[2].uv.x, c.uvMax.x, 1e-4f);
        EXPECT_NEAR(m.vertices[2].uv.y, c.uvMax.y, 1e-4f);
    }
    image->SetFillAmount(0);
    EXPECT_TRUE(image->GetMesh().Empty());
    image->SetFillAmount(7); // clamped to a full bar
    EXPECT_FLOAT_EQ(image->FillAmount(), 1);
    EXPECT_NEAR(Area(image->GetMesh()), 200 * 100, 1e-2f);
}

TEST_F(ImageFillTest, RadialFillCoversTheSweptFractionOnTheRightSide) {
    // From the bottom, clockwise on screen: a quarter is the lower-left quarter, a half the left half,
    // three quarters everything but the lower-right quarter.
    struct Case {
        float amount;
        float area;
        Vec2 centroidSign; // -1, 0 or +1 per axis
    };
    const Case cases[] = {
        {0.25f, 0.25f, {-1, -1}}, {0.5f, 0.5f, {-1, 0}}, {0.75f, 0.75f, {-1, 1}}, {1, 1, {0, 0}}};
    Image* image = MakeImage({120, 80}); // not square: the sweep follows the rect's proportions
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillOrigin(static_cast<int>(Image::Origin360::Bottom));
    image->SetFillClockwise(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        image->SetFillAmount(c.amount);
        const Mesh& m = image->GetMesh();
        EXPECT_EQ(m.vertices.size() % 4, 0u);
        EXPECT_NEAR(Area(m), c.area * 120 * 80, 0.5f);
        const Vec2 centroid = Centroid(m);
        for (int axis = 0; axis < 2; ++axis) {
            const float v = axis == 0 ? centroid.x : centroid.y,
                        sign = axis == 0 ? c.centroidSign.x : c.centroidSign.y;
            if (sign == 0)
                EXPECT_NEAR(v, 0, 0.5f);
            else
                EXPECT_GT(v * sign, 1);
        }
    }
    // Counter-clockwise from the top: a quarter is the upper-left quarter.
    image->SetFillOrigin(static_cast<int>(Image::Origin360::Top));
    image->SetFillClockwise(false);
    image->SetFillAmount(0.25f);
    const Vec2 c = Centroid(image->GetMesh());
    EXPECT_LT(c.x, -1);
    EXPECT_GT(c.y, 1);
    // Texture coordinates follow the positions: the centre samples the sprite's middle.
    for (const UIVertex& v : image->GetMesh().vertices)
        if (v.position == Vec2{0, 0}) {
            EXPECT_NEAR(v.uv.x, 0.35f, 1e-4f);
            EXPECT_NEAR(v.uv.y, 0.35f, 1e-4f);
        }
}

TEST_F(ImageFillTest, SlicedKeepsItsFrameAndShrinksItWhenTheRectIsTooSmall) {
    Image* image = MakeImage({300, 200});
    image->SetSprite(Sprite::Create("frame", 7, {200, 100}, {0, 0, 100, 50}, {10, 10, 20, 10}));
    image->SetType(Image::Type::Sliced);
    const Mesh& m = image->GetMesh();
    EXPECT_EQ(m.vertices.size(), 9u * 4u);
    EXPECT_NEAR(Area(m), 300 * 200, 1e-2f);
    // The first quad is the bottom-left corner: 10 x 10 units over the sprite's 10 x 10 pixel corner.
    EXPECT_NEAR(m.Bounds().width, 300, 1e-3f);
    const Rect corner{m.vertices[3].position.x, m.vertices[3].position.y,
                      m.vertices[1].position.x - m.vertices[3].position.x,
                      m.vertices[1].position.y - m.vertices[3].position.y};
    EXPECT_EQ(corner, (Rect{-150, -100, 10, 10}));
    image->SetFillCenter(false);
    EXPECT_EQ(image->GetMesh().vertices.size(), 8u * 4u);
    // Narrower than left + right border (30): the borders shrink in proportion.
    image->GetNode()->sizeDelta = {15, 200};
    const Mesh& thin = image->GetMesh();
    EXPECT_NEAR(thin.Bounds().width, 15, 1e-3f);
    for (const UIVertex& v : thin.vertices)
        EXPECT_TRUE(v.position.x >= -7.5f - 1e-3f && v.position.x <= 7.5f + 1e-3f);
}

TEST_F(ImageFillTest, PreserveAspectAndNativeSizeFollowTheSprite) {
    Image* image = MakeImage({300, 300});
    image->SetPreserveAspect(true);
    EXPECT_EQ(image->GetMesh().Bounds(), (Rect{-150, -75, 300, 150})); // 2:1 picture centred by the pivot
    image->SetNativeSize();
    EXPECT_EQ(image->GetNode()->Size(), (Vec2{100, 50}));
    EXPECT_EQ(image->GetMesh().Bounds(), (Rect{-50, -25, 100, 50}));
}
