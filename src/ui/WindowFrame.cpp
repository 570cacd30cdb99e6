/*
 * Builds a window from the outside in: a root stretched over the parent, the backdrop, the panel,
 * then the ribbon with its title and the optional close button as children of the panel. Because
 * of that nesting, Attach needs to give the window only the panel for header and button to move
 * with it, while the backdrop, its sibling, stays put. Build comes first; Attach needs its frame
 * and an existing window component.
 */
#include "ui/WindowFrame.h"

#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "ui/UIBase.h"
#include "ui/ViewBuilder.h"

#include <algorithm>

namespace pv {
namespace {

using V = ViewBuilder;

constexpr Color kBackdrop = Color::Rgba8(0x10, 0x06, 0x16, 0xB8);
constexpr Color kPanel = Color::Rgba8(0xFB, 0xF3, 0xE8);
constexpr Color kRibbon = Color::Rgba8(0x8E, 0x4F, 0xB0);
constexpr Color kClose = Color::Rgba8(0xD8, 0x3A, 0x3A);
constexpr float kRibbonHeight = 170;
constexpr float kRibbonOverhang = 40;
constexpr float kCloseSize = 110;
constexpr int kTitleSize = 58;

} // namespace

WindowFrame WindowFrame::Build(Node* parent, std::string_view name, Vec2 panelSize, const char* titleKey,
                               const std::shared_ptr<Font>& font, bool closeButton) {
    WindowFrame frame;
    frame.root = Node::Create(std::string(name), parent);
    frame.root->StretchToParent();

    // Nothing under the window feels a finger while it is up.
    V::Backdrop("Backdrop", frame.root, kBackdrop);

    const Vec2 size{std::min(panelSize.x, kMaxPanel.x), std::min(panelSize.y, kMaxPanel.y)};
    // The ribbon rises above the panel; a tall panel sits low enough that it stays under the band.
    const float y = std::min(0.0f, kToastBandBottom - kRibbonOverhang - 10 - size.y / 2);
    // A 1240 high panel gives 680 - 40 - 10 - 620 = 10, so y stays 0; at 1300 it is -20, which
    // puts the ribbon's top at -20 + 650 + 40 = 670, under 680.
    frame.content = V::Place("Content", frame.root, {0, y}, size);
    V::Picture(frame.content, "panel", kPanel, V::kWhite, /*raycast=*/true);

    // A 940 wide panel would allow 880 and is held to 860; an 800 wide one gets 740.
    const float ribbonWidth = std::min(size.x - 60, 860.0f);
    Node* ribbon = V::Place("Header", frame.content, {0, size.y / 2 - kRibbonHeight / 2 + kRibbonOverhang},
                            {ribbonWidth, kRibbonHeight});
    V::Picture(ribbon, "panel_header", kRibbon);
    // The ribbon's folded ends take 110 of its width each (its picture's borders).
    Node* title = V::Place("Title", ribbon, {0, 12}, {ribbonWidth - 230, kRibbonHeight - 60});
    V::Localized(V::Label("Text", title, font, kTitleSize), titleKey);

    if (closeButton) {
        frame.close = V::MakeButton(CloseBtn, frame.content,
                                    {size.x / 2 - kCloseSize / 2 + 10, size.y / 2 - kCloseSize / 2 - 50},
                                    {kCloseSize, kCloseSize}, "close", kClose);
        // Without the sprite the button is a plain red shape, so a letter marks it as the close
        // button.
        if (!V::FindSprite("close")) V::Label("X", frame.close, font, 56, "X");
    }
    return frame;
}

void WindowFrame::Attach(UIBase& window, const WindowFrame& frame, bool backCloses) {
    window.SetContent(frame.content);
    window.ShowType = PanelShowType::Largen;
    window.EscapeType = backCloses ? WindowEscapeType::Close : WindowEscapeType::None;
    window.UiType = UIType::Dialog;
}

} // namespace pv
