#include "core/CardTemplates.h"

#include "core/Card.h"
#include "core/CardGroup.h"
#include "core/CardShade.h"
#include "core/RoundedImage.h"
#include "economy/DataManager.h"
#include "engine/render/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace pv {
namespace {

// Without pictures (tests, a missing tile set) a tile is a cream square with its number.
constexpr Color kFace = Color::Rgba8(0xFB, 0xF1, 0xDC);
constexpr Color kClear = Color::Rgba8(0xFF, 0xFF, 0xFF, 0x00);
constexpr Color kLabel = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kCover = Color::Rgba8(0x10, 0x0C, 0x08, 0x8C);
constexpr Color kShadow = Color::Rgba8(0x12, 0x06, 0x16, 0x59);
constexpr float kCornerRadius = 18.0f;
// The picture leaves a thin gap to its neighbours, so side-by-side tiles read as separate tiles.
constexpr float kPictureSize = 114.0f;
constexpr Vec2 kShadowOffset{0, -7};
constexpr int kLabelSize = 44;

Node* Part(const char* name, Node* parent, float size) {
    Node* node = Node::Create(name, parent);
    node->sizeDelta = {size, size};
    return node;
}

// A layer cut to the tile set's shape, following the set in use.
Image* Shade(const char* name, Node* parent, Color color, Vec2 offset, bool pictures) {
    Node* node = Part(name, parent, pictures ? kPictureSize : CardTemplates::TileSize);
    node->anchoredPosition = offset;
    Image* image = nullptr;
    if (pictures) {
        image = node->AddComponent<Image>();
        node->AddComponent<CardShade>();
    } else {
        auto* rounded = node->AddComponent<RoundedImage>();
        rounded->SetCornerRadius(kCornerRadius);
        image = rounded;
    }
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

Node* BuildCard(Node* parent, const std::shared_ptr<Font>& font) {
    // With a catalogue the tile set's pictures are the face; the root keeps only the touch area.
    const bool pictures = DataManager::Instance() != nullptr;
    Node* tile = Part("Card", parent, CardTemplates::TileSize);
    auto* face = tile->AddComponent<RoundedImage>();
    face->SetColor(pictures ? kClear : kFace);
    face->SetCornerRadius(kCornerRadius);

    if (pictures) Shade("Shadow", tile, kShadow, kShadowOffset, true);

    Node* iconNode = Part("Icon", tile, kPictureSize);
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

    Node* maskNode = Shade("Mask", tile, kCover, {}, pictures)->GetNode();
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
