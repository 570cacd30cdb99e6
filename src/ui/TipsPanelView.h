#pragma once
// The how-to-play window's template, registered under "Prefabs/TipsPanel": a dimmed backdrop, a
// panel with the title ribbon, the demo (a small board over a seven-slot tray and, in the
// per-merge cash mode, the pretend balance), the rules in a few lines and the close button.
//
//     TipsPanelView::Register(templates, font);   // with the other windows, at start-up
//
// Parts are found by the names in Part.

#include "engine/res/Templates.h"

#include <memory>

namespace pv {

class Font;

struct TipsPanelView {
    struct Part {
        static constexpr const char* Backdrop = "Backdrop";
        static constexpr const char* Panel = "Panel";
        static constexpr const char* Title = "Title";
        static constexpr const char* Demo = "Demo";   // carries the TipController
        static constexpr const char* Board = "Board"; // the demo's layers
        static constexpr const char* Tray = "Tray";   // the demo tray's tiles
        static constexpr const char* BalanceObj = "BalanceObj";
        static constexpr const char* BalanceText = "BalanceText";
        static constexpr const char* BonusText = "BonusText";
        static constexpr const char* Rules = "Rules";
        static constexpr const char* CloseBtn = "CloseBtn";
    };
    // Demo tile size, both ways, in display units.
    static constexpr float TileSize = 96.0f;

    static void Register(Templates& templates, std::shared_ptr<Font> font);
    static Node* Build(Node* parent, const std::shared_ptr<Font>& font);
};

} // namespace pv
