#include "core/CardTemplates.h"

#include "core/Card.h"
#include "core/CardGroup.h"
#include "core/RoundedImage.h"
#include "engine/render/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace pv {
namespace {

constexpr Color kFace = Color::Rgba8(0xFB, 0xF1, 0xDC);
constexpr Color kLabel = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kCover = Color::Rgba8(0x10, 0x0C, 0x08, 0x8C);
constexpr float kCornerRadius = 18.0f;
constexpr float kIconSize = 100.0f;
constexpr int kLabelSize = 44;

Node* Part(const char* name, Node* parent, float size) {
    Node* node = Node::Create(name, parent);
    node->sizeDelta = {size, size};
    return node;
}

Node* BuildCard(Node* parent, const std::shared_ptr<Font>& font) {
    Node* tile = Part("Card", parent, CardTemplates::TileSize);
    auto* face = tile->AddComponent<RoundedImage>();
    face->SetColor(kFace);
    face->SetCornerRadius(kCornerRadius);

    Node* iconNode = Part("Icon", tile, kIconSize);
    auto* icon = iconNode->AddComponent<Image>();
    icon->SetRaycastTarget(false);
    icon->SetPreserveAspect(true);
    iconNode->SetActive(false);

    Node* labelNode = Part("Text", tile, CardTemplates::TileSize);
    auto* label = labelNode->AddComponent<Text>();
    label->SetRaycastTarget(false);
    label->SetFont(font);
    label->SetFontSize(kLabelSize);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    label->SetColor(kLabel);

    Node* maskNode = Part("Mask", tile, CardTemplates::TileSize);
    auto* mask = maskNode->AddComponent<RoundedImage>();
    mask->SetRaycastTarget(false);
    mask->SetColor(kCover);
    mask->SetCornerRadius(kCornerRadius);
    maskNode->SetActive(false);

    auto* card = tile->AddComponent<Card>();
    card->m_ImageBackground = face;
    card->m_Icon = icon;
    card->m_Text = label;
    card->Mask = maskNode;
    return tile;
}

Node* BuildGroup(Node* parent) {
    // A layer is only a place on the board; its tiles stand around its centre.
    Node* layer = Node::Create("CardGroup", parent);
    layer->sizeDelta = {0, 0};
    layer->AddComponent<CardGroup>();
    return layer;
}

} // namespace

void CardTemplates::Register(Templates& templates, std::shared_ptr<Font> font) {
    templates.Register(CardPath, [font](Node* parent) { return BuildCard(parent, font); });
    templates.Register(CardGroupPath, [](Node* parent) { return BuildGroup(parent); });
}

} // namespace pv
