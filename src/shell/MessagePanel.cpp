#include "shell/MessagePanel.h"

#include "core/RoundedImage.h"
#include "engine/render/Font.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

namespace pv {
namespace {

constexpr Vec2 kPanelSize{820, 150};
constexpr Vec2 kTextPadding{48, 20};
constexpr float kCornerRadius = 44.0f;
constexpr Color kPanelColor = Color::Rgba8(0x24, 0x16, 0x2E, 0xC8);
constexpr Color kTextColor = Color::Rgba8(0xFF, 0xF6, 0xE8);
constexpr int kFontSize = 46;

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    Node* root = Node::Create("MessagePanel", parent);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(UIManager::kDialogSortingOrder + 1);
    auto* panel = root->AddComponent<MessagePanel>();

    Node* groupNode = Node::Create("Group", root);
    groupNode->sizeDelta = kPanelSize;
    auto* group = groupNode->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    auto* background = groupNode->AddComponent<RoundedImage>();
    background->SetColor(kPanelColor);
    background->SetCornerRadius(kCornerRadius);
    background->SetRaycastTarget(false);

    Node* textNode = Node::Create("MessageText", groupNode);
    textNode->StretchToParent();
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
    templates.Register(Path, [font](Node* parent) { return Build(parent, font); });
}

void MessagePanel::Show(std::string Str) {
    if (Text* text = MessageText.Get()) text->SetText(std::move(Str));
    if (CanvasGroup* group = Group.Get()) {
        Tweens::LocalMoveY(group->GetNode(), kRiseTo, kRiseSeconds)->SetEase(Ease::Linear);
        Tweens::Fade(group, kFadeTo, kRiseSeconds);
    }
    StartCoroutine(DestroyLater());
}

Routine MessagePanel::DestroyLater() {
    co_await WaitForSeconds(kLifeSeconds);
    Node::Destroy(GetNode());
}

} // namespace pv
