#pragma once
// Small pieces the screens and windows are put together from: a node placed on its parent, a
// picture or plain colour on it, a label, a button. Sizes and positions are in units of the
// 1080 x 1920 reference screen, with the parent's centre as origin and y up.
//
//     Node* btn = ViewBuilder::MakeButton("ShopBtn", head, {440, 720}, {120, 120}, "button_round_orange");
//     ViewBuilder::Icon("Icon", btn, "cart", {72, 72});
//     ViewBuilder::Label("Caption", btn, font, 30, "Shop");
//
// Pictures come from the asset catalogue by their name under Textures/UI; where the catalogue has
// none (tests, a missing file) the node gets a rounded plain colour instead, so the screen keeps
// its shape and stays readable.

#include "engine/base/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace pv {

class Font;
class Image;
class LocalizationText;
class Node;
class Text;

struct ViewBuilder {
    static constexpr Color kWhite = Color::Rgba8(0xFF, 0xFF, 0xFF);

    static Node* Place(std::string_view name, Node* parent, Vec2 position, Vec2 size);
    static Node* Stretched(std::string_view name, Node* parent);
    // A plain colour over its parent that reaches to the window's edges past a letter-boxed canvas
    // (ScreenCover): a window's dimmer, which takes every touch unless `raycast` is false.
    static Image* Backdrop(std::string_view name, Node* parent, Color color, bool raycast = true);

    // A plain colour with rounded corners (a quarter of the shorter side).
    static Image* Paint(Node* node, Color color, bool raycast = false);
    // The catalogue's picture `picture`, sliced when it has a border, tinted by `tint`; the plain
    // `fallback` colour when there is no such picture.
    static Image* Picture(Node* node, std::string_view picture, Color fallback, Color tint = kWhite,
                          bool raycast = false);
    // A picture kept in its proportions inside a new child, for icons on buttons.
    static Image* Icon(std::string_view name, Node* parent, std::string_view picture, Vec2 size,
                       Vec2 position = {}, Color fallback = kWhite);

    static Image* Icon(std::string_view name, Node* parent, std::shared_ptr<const Sprite> sprite, Vec2 size,
                       Vec2 position = {}, Color fallback = kWhite);

    // A label filling its parent, centred, on one line unless `wrap`.
    static Text* Label(std::string_view name, Node* parent, const std::shared_ptr<Font>& font, int size,
                       std::string text = {}, Color color = kWhite, bool wrap = false);
    static LocalizationText* Localized(Text* text, std::string_view key);

    // A button on a picture (or on `fallback` when the picture is missing).
    static Node* MakeButton(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                            std::string_view picture, Color fallback = Color::Rgba8(0xD9, 0x8E, 0x4A));

    // A button that plays the click itself: its ClickAudio comes before the Button, so the click
    // sounds before whatever the button does.
    static Node* MakeClickButton(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                                 std::string_view picture, Color fallback = Color::Rgba8(0xD9, 0x8E, 0x4A));
    // Makes a button wobble like a jelly (JellyAnimition) without fighting the animations of the
    // button itself (growing in, shrinking while pressed): its `picture` and everything on it move
    // to a child "Face" that wobbles, and the button keeps an invisible picture for the finger.
    // Answers the face.
    static Node* Jelly(Node* button, std::string_view picture,
                       Color fallback = Color::Rgba8(0xD9, 0x8E, 0x4A));

    // The catalogue's picture, or null without a catalogue or picture.
    static std::shared_ptr<const Sprite> FindSprite(std::string_view picture);
};

} // namespace pv
