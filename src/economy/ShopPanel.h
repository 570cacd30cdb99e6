#pragma once
// The shop: one undo, hint or shuffle prop for 100 coins each, or 100 coins for watching an
// advertisement. Opened from the game screen's shop button (no arguments) and by a prop button
// when the player owns none of that prop (argument: its RewardIcon). Closed without a purchase
// after opening for a missing prop, it offers that prop for an advertisement (AdRewardPanel).

#include "economy/RewardData.h"
#include "ui/UIBase.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace pv {

class Button;
class Font;
class Templates;
class Text;

class ShopPanel : public UIBase {
public:
    struct Part {
        static constexpr const char* CloseBtn = "CloseBtn";
        static constexpr const char* WatchAdBtn = "WatchAdBtn";
        static constexpr const char* BuyBackPropBtn = "BuyBackPropBtn";
        static constexpr const char* BuyTipPropBtn = "BuyTipPropBtn";
        static constexpr const char* BuyShufflePropBtn = "BuyShufflePropBtn";
        static constexpr const char* MoneyText = "MoneyText";
    };
    static constexpr std::int32_t BackPropMoney = 100;
    static constexpr std::int32_t TipPropMoney = 100;
    static constexpr std::int32_t ShufflePropMoney = 100;
    // What the shop's advertisement pays.
    static constexpr std::int32_t AdCoins = 100;
    static constexpr const char* AdPlacementName = "IAP_Store";

    ComponentRef<Button> CloseBtn;
    ComponentRef<Button> WatchAdBtn;
    ComponentRef<Button> BuyBackPropBtn;
    ComponentRef<Button> BuyTipPropBtn;
    ComponentRef<Button> BuyShufflePropBtn;
    ComponentRef<Text> MoneyText;

    // The prop the shop was opened for; empty from the shop button.
    std::optional<RewardIcon> ShowPropType;
    // Some purchase succeeded in this opening.
    bool IsBuySuccess = false;

    void RefrshMoney(int Count);
    // Buys one prop of that kind (Back, Tip or Shuffle).
    void OnBuy(RewardIcon prop);
    void OnWatchAd();
    void OnCloseClick();

    static void Register(Templates& templates, const std::shared_ptr<Font>& font);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void OnShow(const UIParams& Parm) override;
    void OnCloseOver() override;

private:
    bool m_subscribed = false;
};

} // namespace pv
