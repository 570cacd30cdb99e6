#pragma once
// The cash reward window: either the reward at once (the first win, a watched offer) or the offer
// page that shows the current balance and asks for an advertisement. A window draws at most one
// table reward, and however it is closed after the draw the amount is added exactly once.
//
//     UIManager::Instance().ShowUI(UIPath::CashRewardPanel, {true});   // the reward page at once
//     UIManager::Instance().ShowUI(UIPath::CashRewardPanel, {false});  // the offer page

#include "engine/base/Decimal.h"
#include "ui/UIBase.h"

#include <memory>

namespace pv {

class Button;
class Font;
class Templates;
class Text;

class CashRewardPanel : public UIBase {
public:
    struct Part {
        static constexpr const char* CloseBtn = "CloseBtn";
        static constexpr const char* WatchAdBtn = "WatchAdBtn";
        static constexpr const char* CollectBtn = "CollectBtn";
        static constexpr const char* BalanceText = "BalanceText"; // Text
        static constexpr const char* CurrentBalanceObj = "CurrentBalanceObj";
    };
    static constexpr const char* AdPlacementName = "Balance_Panel";

    ComponentRef<Button> CloseBtn;
    ComponentRef<Button> WatchAdBtn;
    ComponentRef<Button> CollectBtn;
    ComponentRef<Text> BalanceText;
    NodeRef CurrentBalanceObj;
    // What this window grants: 0 until the reward is drawn.
    Decimal BalanceAdded;

    void OnWatchAdClick();
    void OnCollectClick();
    void OnCloseClick();

    static void Register(Templates& templates, const std::shared_ptr<Font>& font);

    void Awake() override;
    void Start() override;

protected:
    void OnShow(const UIParams& Parm) override;
    void OnCloseOver() override;

private:
    // Draws the next table reward and turns the window to its collect page.
    void ShowReward();
    // Adds the drawn reward; a second call adds nothing.
    void Grant();
    // The window goes without Collect: a drawn reward is still added, else the floating button
    // offers the cash again.
    void CloseWithoutCollect();
    bool m_Drawn = false;
    bool m_Granted = false;
    // Collect or Close answered the window; any other way out is treated as Close.
    bool m_Answered = false;
};

} // namespace pv
