#pragma once
// The lucky wheel window: one free spin, a prize that a watched advertisement multiplies, and up to
// two more spins for advertisements. The wheel speeds up for 1.5 s, slows for 2 s into the drawn
// sector, and the result page grows in where the wheel was. Whatever way the window goes (collect,
// the close button, the back key, a sweep of every window) the prize of the last spin is granted
// exactly once, and a window that saw a spin raises "GAME_TRUNTABLE_SPIN" so the game screen starts
// the wheel's cooldown.
//
//     UIManager::Instance().ShowUI(UIPath::TurnTablePanel);

#include "economy/TurntableItemData.h"
#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "ui/UIBase.h"

#include <array>
#include <memory>
#include <optional>

namespace pv {

class Button;
class Font;
class Image;
class Random;
class Templates;
class Text;
class TurntableNeedle;

class TurnTablePanel : public UIBase {
public:
    // Names of the template's parts.
    struct Part {
        static constexpr const char* RotateButton = "RotateButton";
        static constexpr const char* WatchAdButton = "WatchAdButton";
        static constexpr const char* ColletTextButton = "ColletTextButton";
        static constexpr const char* SpinAgainButton = "SpinAgainButton"; // child "Caption/Text"
        static constexpr const char* RotateObj = "RotateObj";
        static constexpr const char* CenterImage = "CenterImage";
        static constexpr const char* RateText = "RateText";
        static constexpr const char* SuccessPan = "SuccessPan";
        static constexpr const char* CoinObj = "CoinObj";
        static constexpr const char* PropObj = "PropObj";
        static constexpr const char* PropImage = "PropImage";
        static constexpr const char* SuccessText = "SuccessText";
        static constexpr const char* PlateNeedle = "PlateNeedle";
        static constexpr const char* Sector = "Sector"; // Sector0 .. Sector7 under RotateObj
    };
    static constexpr int SpinAgainAllCount = 2;
    static constexpr int kSectors = 8;
    static constexpr float kSectorDegrees = 45.0f;
    // The wheel never stops this close to a sector's edge.
    static constexpr float kEdgeMargin = 5.0f;
    static constexpr float kSpeedUpSeconds = 1.5f;
    static constexpr float kSlowDownSeconds = 2.0f;
    // The prizes in wheel order (index i sits at the needle when the wheel stands at -45 i).
    static const std::array<TurntableItemData, kSectors>& DefaultSectors();

    // The sector a spin draws: 0 to 6; the cash sector (7) is never drawn.
    static int DrawIndex(Random& random);
    // The wheel's resting angle for sector `index`: inside it, kEdgeMargin from both edges.
    static float DrawAngle(Random& random, int index);
    // Full turns of one phase of a spin: 4 to 7.
    static int DrawTurns(Random& random);

    // --- state ---
    float Angle = 0;
    int SelectIndex = -1;
    PlateState CurPlateState = PlateState::None;
    bool m_IsRate = false;
    std::optional<TurntableItemData> m_ItemData;
    int m_SpinAgainCount = SpinAgainAllCount;
    int SpinNum = 0;
    std::array<TurntableItemData, kSectors> TurntableList = DefaultSectors();

    // --- parts, set by the template ---
    ComponentRef<Button> RotateButton;
    ComponentRef<Button> WatchAdButton;
    ComponentRef<Button> ColletTextButton;
    ComponentRef<Button> CloseButton;
    ComponentRef<Button> SpinAgainButton;
    ComponentRef<Text> SpinAgainText; // the spin-again button's caption
    NodeRef RotateObj;
    NodeRef CenterImage;
    ComponentRef<Text> RateText;
    NodeRef SuccessPan;
    NodeRef CoinObj;
    NodeRef PropObj;
    ComponentRef<Image> PropImage;
    ComponentRef<Text> SuccessText;
    ComponentRef<TurntableNeedle> PlateNeedle;

    // --- handlers ---
    void StartRotate();
    void DoubledClick();
    void SpinAgainClick();
    // The collect button: an interstitial may come, then CollectTextClick.
    void CollectButtonClick();
    void CollectTextClick();
    void CloseClick();
    void OnRotateFinish();
    void ShowSuccessUI();
    void AddReward();
    void OnDoubledSuccess();
    void OnSpinAgainSuccess();

    static void Register(Templates& templates, const std::shared_ptr<Font>& font);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void OnClose(Sequence& sequence) override;

private:
    // A prize drawn by a spin that has not stopped yet counts as won: the window that goes mid-spin
    // grants it too.
    void SettlePrize();
    void RaiseSpun();
    void StopWheelAnimations();

    SequencePtr sequence;
    TweenPtr m_spin;
    bool m_spunRaised = false;
};

} // namespace pv
