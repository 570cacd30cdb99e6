/*
 * Builds the toast's nodes in code and carries one toast from its text to its removal. The
 * registered builder makes a canvas root, a group with the background and a text inside it, and
 * hands the text and the group to the component on the root. Show relies on those two references
 * to size the group and animate it, then leaves the removal to a coroutine.
 */
#include "shell/MessagePanel.h"

#include "core/RoundedImage.h"
#include "engine/render/Font.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr Vec2 kPanelSize{820, 150}; // the smallest panel
constexpr float kLineSlack = 1.08f;  // room for a balanced line that breaks a little late
constexpr Vec2 kTextPadding{48, 20};
constexpr float kCornerRadius = 44.0f;
constexpr Color kPanelColor = Color::Rgba8(0x24, 0x16, 0x2E, 0xC8);
constexpr Color kTextColor = Color::Rgba8(0xFF, 0xF6, 0xE8);
constexpr int kFontSize = 46;

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    Node* root = Node::Create("MessagePanel", parent);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(UIManager::kDialogSortingOrder + 1);
    // Laid over the windows, so scaled as they are.
    canvas->SetScaleMode(CanvasScaleMode::Fit);
    // On the root, because ShowMessage looks for it there and DestroyLater destroys the node it
    // sits on.
    auto* panel = root->AddComponent<MessagePanel>();

    Node* groupNode = Node::Create("Group", root);
    groupNode->sizeDelta = kPanelSize;
    // It grows upwards from the band's lower edge.
    groupNode->pivot = {0.5f, 0.0f};
    groupNode->anchoredPosition = {0, MessagePanel::kBandBottom};
    auto* group = groupNode->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    auto* background = groupNode->AddComponent<RoundedImage>();
    background->SetColor(kPanelColor);
    background->SetCornerRadius(kCornerRadius);
    background->SetRaycastTarget(false);

    Node* textNode = Node::Create("MessageText", groupNode);
    textNode->StretchToParent();
    // Relative to the stretched parent: 96 narrower and 40 lower, which leaves 48 and 20 free on
    // each side.
    textNode->sizeDelta = {-2 * kTextPadding.x, -2 * kTextPadding.y};
    auto* text = textNode->AddComponent<Text>();
    text->SetFont(font);
    text->SetFontSize(kFontSize);
    text->SetColor(kTextColor);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    text->SetVerticalOverflow(VerticalWrapMode::Overflow);
    text->SetRaycastTarget(false);

    panel->MessageText = text;
    panel->Group = group;
    return root;
}

} // namespace

void MessagePanel::Register(Templates& templates, std::shared_ptr<Font> font) {
    // The captured pointer shares ownership of the font, so later toasts can still use it.
    templates.Register(Path, [font](Node* parent) { return Build(parent, font); });
}

void MessagePanel::Show(std::string Str) {
    Text* text = MessageText.Get();
    CanvasGroup* group = Group.Get();
    if (text) text->SetText(std::move(Str));
    if (text && group) Fit(*text, *group->GetNode());
    if (group) {
        Tweens::LocalMoveY(group->GetNode(), kRiseTo, kRiseSeconds)->SetEase(Ease::Linear);
        Tweens::Fade(group, kFadeTo, kRiseSeconds);
    }
    // Started even when the text or the group is missing, so an incomplete toast goes away too.
    StartCoroutine(DestroyLater());
}

void MessagePanel::Fit(Text& text, Node& panel) {
    const float widest = kMaxWidth - 2 * kTextPadding.x;
    float width = text.PreferredWidth();
    if (width > widest) {
        // As many lines as it takes, each about as long as the others.
        const float lines = std::ceil(width / widest);
        // A text 2000 wide against 904 needs 3 lines: 2000 / 3 * 1.08 + 46 is about 766, so the
        // panel becomes 862 wide.
        width = std::min(widest, width / lines * kLineSlack + static_cast<float>(text.FontSize()));
    }
    panel.sizeDelta.x = std::max(kPanelSize.x, width + 2 * kTextPadding.x);
    // Measured only after the width is set, since the text wraps within the panel's width.
    const float height = text.PreferredHeight();
    panel.sizeDelta.y = std::max(kPanelSize.y, height + 2 * kTextPadding.y);
}

Routine MessagePanel::DestroyLater() {
    // Outlasts the rise and the fade by 0.1 s.
    co_await WaitForSeconds(kLifeSeconds);
    Node::Destroy(GetNode());
}

} // namespace pv
