#pragma once
// The frame every reward and menu window is drawn in: a dimmed backdrop over the whole screen that
// takes every touch, a cream panel (the part the show and close animations move), a ribbon with
// the window's localized title across its top edge, and optionally a round close button at the
// panel's top-right corner. Sizes are in units of the 1080 x 1920 reference screen; a panel of at
// most kMaxPanel stays clear of the toast band at the top of the screen.
//
//     WindowFrame frame = WindowFrame::Build(parent, "ShopPanel", {940, 1240}, LocalizationKeys::ShopTitle,
//     font); ViewBuilder::Label("Text", frame.content, font, 40, "...");
//     frame.root->AddComponent<ShopPanel>()->SetContent(frame.content);

#include "engine/base/Math.h"

#include <memory>
#include <string_view>

namespace pv {

class Font;
class Node;
class UIBase;

struct WindowFrame {
    // The largest panel that leaves the toast band (above y = kToastBandBottom) free.
    static constexpr Vec2 kMaxPanel{1000, 1300};
    static constexpr float kToastBandBottom = 680;
    static constexpr const char* CloseBtn = "CloseBtn";

    Node* root = nullptr;    // fills the window root; the window component goes here
    Node* content = nullptr; // the panel, centred (its title ribbon straddles its top edge)
    Node* close = nullptr;   // the close button, when asked for

    static WindowFrame Build(Node* parent, std::string_view name, Vec2 panelSize, const char* titleKey,
                             const std::shared_ptr<Font>& font, bool closeButton = false);

    // Lets the window's show and close animations work on the panel, and sets how the window
    // answers the back key.
    static void Attach(UIBase& window, const WindowFrame& frame, bool backCloses = true);
};

} // namespace pv
