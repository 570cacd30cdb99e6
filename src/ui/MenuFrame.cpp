/*
 * Builds the window frame as a node tree: a stretched root, a backdrop, then the panel, with the
 * ribbon and the close button as the panel's children so that they move with it. Positions come
 * from the panel size passed in, so one routine serves windows of different sizes. The close
 * button gets its component here but no click handler; the window's own class connects one.
 * CaptionButton adds buttons of the same look to the finished panel.
 */
#include "ui/MenuFrame.h"

#include "engine/render/Font.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/ViewBuilder.h"

namespace pv {
namespace {

constexpr Color kBackdrop = Color::Rgba8(0x12, 0x08, 0x16, 0xB0);
constexpr Color kPanel = Color::Rgba8(0xFF, 0xF8, 0xF0);
constexpr Color kRibbon = Color::Rgba8(0xA6, 0x5F, 0xB8);
constexpr Color kClose = Color::Rgba8(0xF0, 0x5A, 0x5E);
constexpr Color kTitle = Color::Rgba8(0xFF, 0xF6, 0xE8);
constexpr float kRibbonHeight = 150;
constexpr int kTitleSize = 60;

} // namespace

MenuFrame MenuFrame::Build(std::string_view name, Node* parent, const std::shared_ptr<Font>& font, Vec2 size,
                           std::string_view titleKey) {
    MenuFrame frame;
    frame.root = ViewBuilder::Stretched(name, parent);
    ViewBuilder::Backdrop("Backdrop", frame.root, kBackdrop);

    frame.panel = ViewBuilder::Place("Content", frame.root, {0, -20}, size);
    ViewBuilder::Picture(frame.panel, "panel", kPanel, ViewBuilder::kWhite, /*raycast=*/true);

    // For a 900 by 1280 panel this puts the ribbon at y 650, 648 wide.
    Node* ribbon =
        ViewBuilder::Place("Title", frame.panel, {0, size.y / 2 + 10}, {size.x * 0.72f, kRibbonHeight});
    ViewBuilder::Picture(ribbon, "panel_header", kRibbon);
    Text* title = ViewBuilder::Label("TitleText", ribbon, font, kTitleSize, "", kTitle);
    title->GetNode()->anchoredPosition = {0, 8};
    ViewBuilder::Localized(title, titleKey);

    // The same panel gives (410, 600): 40 units in from the corner on both axes.
    frame.close = ViewBuilder::Place("CloseBtn", frame.panel, {size.x / 2 - 40, size.y / 2 - 40},
                                     {kCloseSize, kCloseSize});
    ViewBuilder::Picture(frame.close, "close", kClose, ViewBuilder::kWhite, /*raycast=*/true);
    frame.close->AddComponent<Button>();
    return frame;
}

Node* MenuFrame::CaptionButton(std::string_view name, Node* parent, const std::shared_ptr<Font>& font,
                               Vec2 position, Vec2 size, std::string_view picture, std::string_view key,
                               int fontSize) {
    Node* button = ViewBuilder::MakeButton(name, parent, position, size, picture);
    Text* caption = ViewBuilder::Label("Caption", button, font, fontSize);
    // The caption gives up 48 units of width, 24 a side when centred, to stay off the picture's
    // edges.
    caption->GetNode()->sizeDelta = {-48, 0};
    caption->GetNode()->anchoredPosition = {0, 6};
    ViewBuilder::Localized(caption, key);
    return button;
}

} // namespace pv
