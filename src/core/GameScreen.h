#pragma once
// The game screen: the top bar with the title, score and progress bar with its stars, the board,
// the tray, the prop bar and the guide's hand, backdrop and texts, with the level controller on
// the screen's root. The look is plain; the controller finds every part by its name below, so a
// restyled screen only has to keep the names (and the kind of element each one carries).
//
//     Node* screen = GameScreen::Build(font);   // a root canvas of 1080 x 1920
//
// The tile templates (CardTemplates) must be registered before the first level is loaded.

#include <memory>

namespace pv {

class Font;
class Node;

class GameScreen {
public:
    // Names the controller looks its parts up by; each names one node of the screen.
    struct Part {
        static constexpr const char* GuideText1 = "GuideText1"; // CanvasGroup
        static constexpr const char* GuideText2 = "GuideText2"; // CanvasGroup
        static constexpr const char* GuideHand = "GuideHand";
        static constexpr const char* GuideBg = "GuideBg";
        static constexpr const char* MenuBtn = "MenuBtn"; // Button, and so on for every ...Btn
        static constexpr const char* ShopBtn = "ShopBtn";
        static constexpr const char* BackPropBtn = "BackPropBtn";
        static constexpr const char* ShufflePropBtn = "ShufflePropBtn";
        static constexpr const char* TipPropBtn = "TipPropBtn";
        static constexpr const char* TipsBtn = "TipsBtn";
        static constexpr const char* TurnTableBtn = "TurnTableBtn";
        static constexpr const char* KeepPlayBtn = "KeepPlayBtn";
        static constexpr const char* BalanceBtn = "BalanceBtn";
        static constexpr const char* BalanceNewBtn = "BalanceNewBtn";
        static constexpr const char* CompletePanel = "CompletePanel"; // CompletePanel
        static constexpr const char* BottomTools = "BottomTools";
        static constexpr const char* HeadTools = "HeadTools";
        static constexpr const char* BackgroundImage = "BackgroundImage"; // Image
        static constexpr const char* TitleText = "TitleText";             // LocalizationText
        static constexpr const char* ScoreText = "ScoreText";             // Text
        // The level's chained merges, "Combo N"; shown once there is one.
        static constexpr const char* ComboText = "ComboText"; // LocalizationText
        static constexpr const char* BackPropCountText = "BackPropCountText";
        static constexpr const char* BackPropMark = "BackPropMark";
        static constexpr const char* TipPropCountText = "TipPropCountText";
        static constexpr const char* TipPropMark = "TipPropMark";
        static constexpr const char* ShufflePropCountText = "ShufflePropCountText";
        static constexpr const char* ShufflePropMark = "ShufflePropMark";
        static constexpr const char* SliderImage = "SliderImage"; // Image, filled
        // Their children, in order, are the star images (Image).
        static constexpr const char* StarList = "StarList";
        static constexpr const char* EmptyStarList = "EmptyStarList";
        static constexpr const char* BalancePanel = "BalancePanel";
        static constexpr const char* BalanceRedeemText = "BalanceRedeemText"; // LocalizationText
        // The balance as the panel shows it, "$20.00".
        static constexpr const char* BalancePanelText = "BalancePanelText"; // Text
        static constexpr const char* BalanceObj = "BalanceObj";
        static constexpr const char* BalanceText = "BalanceText"; // Text
        static constexpr const char* BalanceAddObj = "BalanceAddObj";
        static constexpr const char* TurnTableImage = "TurnTableImage"; // Image
        static constexpr const char* TurnTableText = "TurnTableText";   // Text
        // The coins the player owns, in the top bar.
        static constexpr const char* CoinObj = "CoinObj";
        static constexpr const char* CoinCountText = "CoinCountText"; // Text
        // The board (CardController) and the tray (MergeController).
        static constexpr const char* Board = "Board";
        static constexpr const char* Tray = "Tray";
        // A hidden label over the tray that each merge's floating points are copied from.
        static constexpr const char* ScoreFloat = "ScoreFloat"; // Text
    };

    // Makes the screen as a root of the active scene; the labels use `font` (without one they
    // draw nothing, which is all a headless run needs).
    static Node* Build(const std::shared_ptr<Font>& font = {});
};

} // namespace pv
