/*
 * Builds small pieces of interface in one pass: a node is created under its parent, given its
 * rectangle, then dressed with a graphic and, for buttons, with the components that answer a
 * press. Place and Stretched supply the nodes. Picture and the named Icon get their sprite through
 * FindSprite, and a null result sends them to Paint, so a node gets a graphic either way. Nothing
 * is remembered between calls; the raw pointers returned belong to the tree under the given
 * parent.
 */
#include "ui/ViewBuilder.h"

#include "core/RoundedImage.h"
#include "economy/DataManager.h"
#include "engine/render/Font.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenCover.h"
#include "engine/ui/Text.h"
#include "text/LocalizationText.h"
#include "ui/ClickAudio.h"
#include "ui/JellyAnimition.h"

#include <algorithm>
#include <vector>

namespace pv {

Node* ViewBuilder::Place(std::string_view name, Node* parent, Vec2 position, Vec2 size) {
    Node* node = Node::Create(std::string(name), parent);
    node->anchoredPosition = position;
    node->sizeDelta = size;
    return node;
}

Node* ViewBuilder::Stretched(std::string_view name, Node* parent) {
    Node* node = Node::Create(std::string(name), parent);
    node->StretchToParent();
    return node;
}

Image* ViewBuilder::Backdrop(std::string_view name, Node* parent, Color color, bool raycast) {
    Node* node = Stretched(name, parent);
    node->AddComponent<ScreenCover>();
    auto* image = node->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

// Set the node's size first, because the radius is worked out once from sizeDelta: a 120 x 80 node
// gets min(120, 80) / 4 = 20.
Image* ViewBuilder::Paint(Node* node, Color color, bool raycast) {
    auto* image = node->AddComponent<RoundedImage>();
    image->SetColor(color);
    image->SetCornerRadius(std::min(node->sizeDelta.x, node->sizeDelta.y) / 4);
    image->SetRaycastTarget(raycast);
    return image;
}

// A missing catalogue, an empty name and a sprite marked missing all come back as null, so callers
// have one case to test.
std::shared_ptr<const Sprite> ViewBuilder::FindSprite(std::string_view picture) {
    DataManager* catalogue = DataManager::Instance();
    if (!catalogue || picture.empty()) return nullptr;
    auto sprite = catalogue->GetUiSprite(picture);
    return sprite && !sprite->IsMissing() ? sprite : nullptr;
}

Image* ViewBuilder::Picture(Node* node, std::string_view picture, Color fallback, Color tint, bool raycast) {
    auto sprite = FindSprite(picture);
    // The fallback colour is used as it is; `tint` applies only to a real sprite.
    if (!sprite) return Paint(node, fallback, raycast);
    auto* image = node->AddComponent<Image>();
    // The border has to be read before the next line moves the sprite away and leaves the pointer
    // null.
    if (sprite->border.Any()) image->SetType(Image::Type::Sliced);
    image->SetSprite(std::move(sprite));
    image->SetColor(tint);
    image->SetRaycastTarget(raycast);
    return image;
}

Image* ViewBuilder::Icon(std::string_view name, Node* parent, std::string_view picture, Vec2 size,
                         Vec2 position, Color fallback) {
    return Icon(name, parent, FindSprite(picture), size, position, fallback);
}

Image* ViewBuilder::Icon(std::string_view name, Node* parent, std::shared_ptr<const Sprite> sprite, Vec2 size,
                         Vec2 position, Color fallback) {
    Node* node = Place(name, parent, position, size);
    // Tested again because callers can pass this overload a sprite that did not come through
    // FindSprite. Both branches leave the raycast off, so an icon never takes the touch from its
    // button.
    if (!sprite || sprite->IsMissing()) return Paint(node, fallback);
    auto* image = node->AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return image;
}

Text* ViewBuilder::Label(std::string_view name, Node* parent, const std::shared_ptr<Font>& font, int size,
                         std::string text, Color color, bool wrap) {
    Node* node = Stretched(name, parent);
    auto* label = node->AddComponent<Text>();
    label->SetRaycastTarget(false);
    label->SetFont(font);
    label->SetFontSize(size);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetHorizontalOverflow(wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
    label->SetColor(color);
    label->SetRichText(true);
    label->SetText(std::move(text));
    return label;
}

// Only stores the key on a component beside the Text; the label's string is not changed here.
LocalizationText* ViewBuilder::Localized(Text* text, std::string_view key) {
    auto* localized = text->GetNode()->AddComponent<LocalizationText>();
    localized->KeyString = std::string(key);
    return localized;
}

Node* ViewBuilder::MakeButton(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                              std::string_view picture, Color fallback) {
    Node* node = Place(name, parent, position, size);
    Picture(node, picture, fallback, kWhite, /*raycast=*/true);
    node->AddComponent<Button>();
    return node;
}

Node* ViewBuilder::MakeClickButton(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                                   std::string_view picture, Color fallback) {
    Node* node = Place(name, parent, position, size);
    Picture(node, picture, fallback, kWhite, /*raycast=*/true);
    node->AddComponent<ClickAudio>();
    node->AddComponent<Button>();
    return node;
}

Node* ViewBuilder::Jelly(Node* button, std::string_view picture, Color fallback) {
    // The children are copied out before "Face" exists, so the face is not asked to become its own
    // parent, and because SetParent changes the list that would otherwise be walked.
    std::vector<Node*> onTop;
    for (const auto& child : button->Children())
        onTop.push_back(child.get());
    Node* face = Stretched("Face", button);
    Picture(face, picture, fallback);
    for (Node* child : onTop)
        child->SetParent(face);
    // Only the colour changes, to alpha 0: the graphic and its raycast setting stay, so the button
    // keeps its touch area while the face wobbles.
    if (auto* own = button->GetComponent<Graphic>()) own->SetColor(Color::Rgba8(0, 0, 0, 0));
    face->AddComponent<JellyAnimition>();
    return face;
}

} // namespace pv
