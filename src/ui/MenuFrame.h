#pragma once
// The frame the menu windows share: a dimmed backdrop that swallows touches, a cream panel with a
// ribbon carrying the localized title, and a round close button in the panel's top-right corner.
//
//     MenuFrame frame = MenuFrame::Build("SettingPanel", parent, font, {900, 1240},
//                                        LocalizationKeys::SettingsTitle);
//     auto* panel = frame.root->AddComponent<SettingPanel>();
//     panel->SetContent(frame.panel);

#include "engine/base/Math.h"

#include <memory>
#include <string_view>

namespace pv {

class Font;
class Node;

struct MenuFrame {
    Node* root = nullptr;  // stretched over the window root, carries the window's component
    Node* panel = nullptr; // the part the show and close animations move
    Node* close = nullptr; // the close button (a Button)

    static constexpr float kCloseSize = 128;

    static MenuFrame Build(std::string_view name, Node* parent, const std::shared_ptr<Font>& font, Vec2 size,
                           std::string_view titleKey);
    // A wide button on a picture with a localized caption that keeps inside it.
    static Node* CaptionButton(std::string_view name, Node* parent, const std::shared_ptr<Font>& font,
                               Vec2 position, Vec2 size, std::string_view picture, std::string_view key,
                               int fontSize);
};

} // namespace pv
