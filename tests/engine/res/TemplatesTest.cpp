/*
 * Checks the prefab registry, where a path maps to a builder function and Instantiate runs that
 * builder to make a node tree under a given parent. The fixture registers one two-node template
 * before each test and counts the builder's runs, so a test can tell a rebuilt tree from a reused
 * one. Further builders that return null, hold no function or ignore their parent cover the
 * failure paths, with a log tap counting the lines written.
 */
#include "engine/res/Templates.h"

#include "engine/res/ResourceTestSupport.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

using namespace pv;
using pv::test::LogTap;

namespace {

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        templates.Register("Prefabs/MessagePanel", [this](Node* parent) {
            ++built;
            Node* panel = Node::Create("MessagePanel", parent);
            panel->sizeDelta = {800, 200};
            Node::Create("Text", panel);
            return panel;
        });
    }

    // Members are destroyed in reverse order, so the engine outlives the templates.
    Engine engine;
    Templates templates;
    int built = 0;
};

TEST_F(TemplatesTest, EveryInstanceIsAFreshTreeUnderTheParent) {
    Node* root = Node::Create("WindowRoot");
    Node* a = templates.Instantiate("Prefabs/MessagePanel", root);
    ASSERT_NE(a, nullptr);
    // Alters the first instance's size and child name, so a shared or cached tree would show in
    // the checks on b.
    a->sizeDelta = {1, 1};
    a->Find("Text")->SetName("changed");
    Node* b = templates.Instantiate("Prefabs/MessagePanel", root);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(b->sizeDelta, (Vec2{800, 200})); // the template's layout, not the changed instance's
    EXPECT_NE(b->Find("Text"), nullptr);
    EXPECT_EQ(root->ChildCount(), 2u);
    EXPECT_TRUE(templates.Has("Prefabs/MessagePanel"));
    EXPECT_FALSE(templates.Has("Prefabs/ShopPanel"));
}

TEST_F(TemplatesTest, UnknownOrEmptyTemplatesAnswerNullWithOneLogLine) {
    ASSERT_TRUE(templates.Register("Prefabs/Nothing", [](Node*) -> Node* { return nullptr; }));
    for (const char* path : {"Prefabs/ShopPanel", "Prefabs/Nothing"}) {
        SCOPED_TRACE(path);
        LogTap tap;
        EXPECT_EQ(templates.Instantiate(path, nullptr), nullptr);
        ASSERT_EQ(tap.Lines().size(), 1u);
        EXPECT_NE(tap.Lines()[0].find(path), std::string::npos);
    }
    LogTap tap;
    // An empty builder is refused at registration, while one that returns null registers and fails
    // only in Instantiate.
    EXPECT_FALSE(templates.Register("Prefabs/Empty", Templates::Builder{}));
    EXPECT_FALSE(templates.Has("Prefabs/Empty"));
    EXPECT_EQ(tap.Lines().size(), 1u);
}

TEST_F(TemplatesTest, ABuilderThatIgnoresItsParentStillLandsUnderIt) {
    // The node is created without a parent, so only Instantiate can have attached it.
    templates.Register("Prefabs/Stray", [](Node*) { return Node::Create("Stray"); });
    Node* parent = Node::Create("Parent");
    Node* stray = templates.Instantiate("Prefabs/Stray", parent);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->Parent(), parent);
}

} // namespace
