// The spin wheel's video buttons in the shipped game, in English and Chinese with the real fonts:
// the caption of each (multiply on the prize page, spin again after a collect) is drawn clear of the
// video mark beside it and inside the button.
#include "GameDriverFixture.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace pv;

namespace {

struct Span {
    float lo, hi;
};

// The x extent of a node's rectangle in world units.
Span WorldSpan(const Node& node) {
    const Rect r = node.LocalRect();
    const float a = node.LocalToWorld(r.Min()).x, b = node.LocalToWorld(r.Max()).x;
    return {std::min(a, b), std::max(a, b)};
}

// The x extent of the glyphs a text draws, in world units.
Span GlyphSpan(Text& text) {
    Span s{1e9f, -1e9f};
    for (const GlyphQuad& q : text.Layout().quads) {
        const float a = text.GetNode()->LocalToWorld(q.rect.Min()).x;
        const float b = text.GetNode()->LocalToWorld(q.rect.Max()).x;
        s = {std::min({s.lo, a, b}), std::max({s.hi, a, b})};
    }
    return s;
}

class WheelButtons : public test::GameDriverFixture, public ::testing::WithParamInterface<const char*> {
protected:
    WheelButtons() : GameDriverFixture(7) {
        // No interstitial after the collect: the spin-again page shows at once.
        options.adsFill = 0;
    }

    // The button's caption lies right of its video mark and inside the button.
    static void ExpectCaptionClearOfMark(Node& wheel, const char* button) {
        SCOPED_TRACE(button);
        Node* node = wheel.Find(std::string("Content/") + button);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->ActiveInHierarchy());
        Node* mark = node->Find("Video");
        Node* caption = node->Find("Caption/Text");
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(caption, nullptr);
        Text* text = caption->GetComponent<Text>();
        ASSERT_NE(text, nullptr);
        ASSERT_FALSE(text->GetText().empty());
        SCOPED_TRACE(text->GetText());
        const Span glyphs = GlyphSpan(*text);
        const Span icon = WorldSpan(*mark);
        const Span whole = WorldSpan(*node);
        EXPECT_GE(glyphs.lo, icon.hi) << "the caption runs into the video mark";
        EXPECT_LE(glyphs.hi, whole.hi);
    }

private:
    test::ScopedLocale m_locale{GetParam()};
};

} // namespace

TEST_P(WheelButtons, VideoCaptionsStayClearOfTheirMark) {
    ScriptDriver driver(Factory());
    // The guided level, then level 1 with its how-to-play window closed.
    for (const char* line :
         {"wait 3", "settle", "tap-tile 0 1 0", "settle", "tap-tile 0 0 0", "settle", "tap-tile 0 -1 0",
          "settle", "wait 4", "tap Game/CompletePanel/Panel/SuccessObj/NextLevel", "wait 2", "settle",
          "tap UIManager/TipsPanel/Panel/CloseBtn", "wait 1", "tap Game/TurnTableBtn", "wait 1",
          "tap UIManager/TurnTablePanel/Content/CenterImage/RotateButton", "wait 5"})
        Run(driver, line);
    UIBase* window = UIManager::Instance().GetUI(UIPath::TurnTablePanel);
    ASSERT_NE(window, nullptr);
    ExpectCaptionClearOfMark(*window->GetNode(), "WatchAdButton");

    Run(driver, "tap UIManager/TurnTablePanel/Content/ColletTextButton");
    Run(driver, "wait 1");
    ExpectCaptionClearOfMark(*window->GetNode(), "SpinAgainButton");
}

INSTANTIATE_TEST_SUITE_P(Languages, WheelButtons, ::testing::Values("en_US.UTF-8", "zh_CN.UTF-8"));
