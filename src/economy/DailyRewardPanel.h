#pragma once
// The daily gift window: three closed gifts; the player opens one and receives the prize drawn
// when the window opened (coins or one prop). The game screen offers it at most once a calendar
// day (GameController::ShowDailyRewrad).
//
// Each gift carries a ClipPlayer with the state "gift_daily_open_anim" (the box shakes, bursts and
// fades); the flight of the opened gift onto the prize, the prize, its amount and the collect
// button follow in one sequence.

#include "economy/DailyRewardData.h"
#include "engine/tween/Sequence.h"
#include "ui/UIBase.h"

#include <array>
#include <memory>

namespace pv {

class Button;
class CanvasGroup;
class Font;
class Image;
class Templates;
class Text;

class DailyRewardPanel : public UIBase {
public:
    struct Part {
        static constexpr const char* GiftButton1 = "GiftButton1"; // Button, ClipPlayer, CanvasGroup
        static constexpr const char* GiftButton2 = "GiftButton2";
        static constexpr const char* GiftButton3 = "GiftButton3";
        static constexpr const char* ResultPage = "ResultPage";
        static constexpr const char* RewardCoinObj = "RewardCoinObj";
        static constexpr const char* RewardPropObj = "RewardPropObj";
        static constexpr const char* RewardPropImage = "RewardPropImage"; // Image
        static constexpr const char* CoinText = "CoinText";               // Text, CanvasGroup
        static constexpr const char* CollecttButton = "CollecttButton";   // Button
        static constexpr const char* Prompt = "Prompt"; // Text, LocalizationText: asks for a pick
    };
    static constexpr const char* OpenClip = "gift_daily_open_anim";

    std::array<ComponentRef<Button>, 3> GiftButtons;
    NodeRef ResultPage;
    NodeRef RewardCoinObj;
    NodeRef RewardPropObj;
    ComponentRef<Image> RewardPropImage;
    ComponentRef<Text> CoinText;
    ComponentRef<Button> CollecttButton;
    // "Pick a gift box!" until a gift opens, then the prize's "Congratulations!".
    ComponentRef<Text> Prompt;

    // The prize of this opening, drawn at its first frame.
    DailyRewardData m_Info;

    // A new prize drawn from the daily table.
    static DailyRewardData GetDailyRewardInfo();

    // Opens gift n (1 to 3); the other two go, and no gift can be opened after it.
    void OnGiftClick(int n);
    void OnCollect();
    // The gift opened, 0 while none is.
    int OpenedGift() const { return m_opened; }
    bool Collected() const { return m_collected; }

    static void Register(Templates& templates, const std::shared_ptr<Font>& font);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    SequencePtr m_OnGiftCick;
    int m_opened = 0;
    bool m_collected = false;
};

} // namespace pv
