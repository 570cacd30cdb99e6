/*
 * Checks the node hierarchy and its layout arithmetic: sibling order, lookup by path, placing a
 * rectangle from anchors and pivot, and moving between local and world positions. Each test
 * creates its engine before its nodes and builds a small tree whose coordinates can be worked out
 * by hand. Layout is set through plain fields and read back through methods that compute the
 * result from the node and its parents.
 */
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Compares x and y only; z is ignored.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

} // namespace

TEST(NodeTest, ChildrenOrderIsDrawOrderAndCanBeRearranged) {
    Engine engine;
    Node* p = Node::Create("p");
    Node* a = Node::Create("a", p);
    Node* b = Node::Create("b", p);
    Node* c = Node::Create("c", p);
    EXPECT_EQ(c->SiblingIndex(), 2);
    // The order becomes b, c, a here, then a, b, c, and then a, c, b once c moves to index 1.
    a->SetAsLastSibling();
    EXPECT_EQ(p->Child(0), b);
    EXPECT_EQ(p->Child(2), a);
    a->SetAsFirstSibling();
    EXPECT_EQ(p->Child(0), a);
    c->SetSiblingIndex(1);
    EXPECT_EQ(p->Child(1), c);
    // An index past the end is clamped to the last place.
    c->SetSiblingIndex(99);
    EXPECT_EQ(p->Child(2), c);
    EXPECT_EQ(p->Find("c"), c);
    Node* deep = Node::Create("deep", c);
    EXPECT_EQ(p->Find("c/deep"), deep);
    EXPECT_EQ(p->Find("c/none"), nullptr);
    // A node cannot move under its own subtree.
    p->SetParent(deep);
    EXPECT_EQ(p->Parent(), nullptr);
}

TEST(NodeTest, RectTransformPlacesPivotFromAnchors) {
    Engine engine;
    Node* canvas = Node::Create("canvas");
    canvas->sizeDelta = {1080, 1920};
    Node* header = Node::Create("header", canvas);
    // Top-stretched bar, 200 tall, pivot at its top edge.
    header->anchorMin = {0, 1};
    header->anchorMax = {1, 1};
    header->pivot = {0.5f, 1};
    header->sizeDelta = {0, 200};
    EXPECT_EQ(header->Size(), (Vec2{1080, 200}));
    // The canvas is measured from its centre, so its top edge, where the anchors and the pivot
    // sit, is at 1920 / 2 = 960.
    ExpectNear(header->LocalPosition(), {0, 960});
    header->SetLocalPosition({10, 900});
    // The position is stored as an offset from the anchor: 900 - 960 = -60.
    EXPECT_EQ(header->anchoredPosition, (Vec2{10, -60}));
}

TEST(NodeTest, WorldPositionFollowsParentScaleAndRotation) {
    Engine engine;
    Node* board = Node::Create("board");
    board->anchoredPosition = {100, 50};
    board->localScale = {2, 2, 1};
    board->localRotationZ = 90;
    Node* tile = Node::Create("tile", board);
    tile->sizeDelta = {120, 120};
    tile->anchoredPosition = {10, 0};
    // The offset (10, 0) is scaled by 2 to (20, 0), turned 90 degrees to (0, 20) and added to
    // (100, 50).
    ExpectNear(tile->WorldPosition(), {100, 70});
    tile->SetWorldPosition({0, 0, 0});
    ExpectNear(tile->WorldPosition(), {0, 0});
    // The tile is 240 x 240 on screen around its world position.
    const Vec2 centre = tile->WorldPosition().XY();
    EXPECT_TRUE(tile->ContainsWorldPoint(centre + Vec2{119, -119}));
    EXPECT_FALSE(tile->ContainsWorldPoint(centre + Vec2{121, 0}));
    // Reparenting while keeping the world position.
    Node* other = Node::Create("other");
    other->anchoredPosition = {-30, 5};
    tile->SetParentKeepWorld(other);
    ExpectNear(tile->WorldPosition(), {0, 0});
    // A zero scale collapses the rectangle, and then even its own centre counts as a miss.
    tile->localScale = {0, 0, 1};
    EXPECT_FALSE(tile->ContainsWorldPoint(centre));
}
