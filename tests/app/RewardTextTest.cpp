// The reward and shop windows of the shipped game in English and Chinese, with the real fonts:
// every text fits its box, and the "no video" toast sits in its band above the shop's panel with
// balanced lines inside the screen.
#include "GameDriverFixture.h"
#include "economy/RewardData.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "shell/MessagePanel.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/WindowFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace pv;

namespace {

// The window root's own frame: 1080 x 1920 about its centre.
Rect InRoot(const Node& root, const Node& node) {
    const Rect r = node.LocalRect();
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vec2 corner : {r.Min(), r.Max(), Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y}}) {
        const Vec2 p = root.WorldToLocal(node.LocalToWorld(corner));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

class RewardText : public test::GameDriverFixture, public ::testing::WithParamInterface<const char*> {
protected:
    RewardText() : GameDriverFixture(11) { options.adsFill = 0; }

private:
    test::ScopedLocale m_locale{GetParam()};
};

} // namespace

TEST_P(RewardText, EveryTextFitsItsBoxAndTheToastKeepsToItsBand) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    Run(driver, "settle");
    Engine& engine = driver.Host()->GetEngine();

    // The shop last: the toast is raised over it.
    const std::vector<std::pair<const char*, UIParams>> windows = {
        {UIPath::AdRewardPanel, {RewardIcon::Shuffle}},
        {UIPath::GiftRewardPanel, {std::vector<RewardData>{{RewardIcon::Tip, 1}, {RewardIcon::Coin, 30}}}},
        {UIPath::DailyRewardPanel, {}},
        {UIPath::ShopPanel, {RewardIcon::Back}},
    };
    // The highest a text of the last window (the shop) reaches, in world units.
    float textTop = -1e9f;
    for (const auto& [path, parm] : windows) {
        textTop = -1e9f;
        SCOPED_TRACE(path);
        UIManager::Instance().CloseAllUI();
        UIManager::Instance().ShowUI(path, parm);
        Run(driver, "wait 1");
        UIBase* window = UIManager::Instance().GetUI(path);
        ASSERT_NE(window, nullptr);
        Node& root = *window->GetNode();
        std::vector<Text*> texts;
        root.GetComponentsInChildren(texts, false);
        ASSERT_FALSE(texts.empty());
        for (Text* text : texts) {
            if (text->GetText().empty() || !text->GetNode()->ActiveInHierarchy()) continue;
            SCOPED_TRACE(text->GetText());
            const Vec2 box = text->GetNode()->Size();
            if (text->HorizontalOverflow() != HorizontalWrapMode::Wrap) {
                EXPECT_LE(text->PreferredWidth(), box.x + 1);
            }
            EXPECT_LE(text->PreferredHeight(), box.y + 1);
            const Rect where = InRoot(root, *text->GetNode());
            EXPECT_GE(where.x, -540.5f);
            EXPECT_LE(where.x + where.width, 540.5f);
            EXPECT_GE(where.y, -960.5f);
            EXPECT_LE(where.y + where.height, WindowFrame::kToastBandBottom) << "below the toast band";
            const Rect own = text->GetNode()->LocalRect();
            textTop = std::max(textTop, text->GetNode()->LocalToWorld(own.Max()).y);
        }
    }

    // With no advertisement to show, the shop says so in a toast over itself.
    Run(driver, "tap UIManager/ShopPanel/Content/WatchAdBtn");
    std::vector<MessagePanel*> toasts;
    engine.Scenes().PersistentRoot().GetComponentsInChildren(toasts, false);
    engine.Scenes().ActiveScene().Root().GetComponentsInChildren(toasts, false);
    ASSERT_EQ(toasts.size(), 1u);
    Text& text = *toasts[0]->MessageText.Get();
    const TextLayout& layout = text.Layout();
    ASSERT_FALSE(layout.quads.empty());
    // Glyphs by line, from the top.
    std::map<float, int, std::greater<>> lines;
    for (const GlyphQuad& q : layout.quads)
        ++lines[std::round(q.rect.y / 10) * 10];
    EXPECT_GT(lines.rbegin()->second, 1) << "no glyph alone on the last line";
    Node& panel = *toasts[0]->Group->GetNode();
    const Rect r = panel.LocalRect();
    const Vec2 lo = panel.LocalToWorld(r.Min());
    const Vec2 hi = panel.LocalToWorld(r.Max());
    const Rect screen = UIManager::Instance().GetCanvas()->GetNode()->LocalRect();
    const Vec2 screenLo = UIManager::Instance().GetCanvas()->GetNode()->LocalToWorld(screen.Min());
    const Vec2 screenHi = UIManager::Instance().GetCanvas()->GetNode()->LocalToWorld(screen.Max());
    EXPECT_GE(lo.x, screenLo.x);
    EXPECT_LE(hi.x, screenHi.x);
    EXPECT_LE(hi.y, screenHi.y);
    EXPECT_GE(lo.y, textTop) << "the toast covers none of the shop's texts";
}

INSTANTIATE_TEST_SUITE_P(Languages, RewardText, ::testing::Values("en_US.UTF-8", "zh_CN.UTF-8"));
