#pragma once
// The result screen laid over the game screen when a level ends. It belongs to the game screen (it
// is no window) and shows and hides itself.
//
// A win plays a short reward sequence: the stars earned drop in one by one, coins (and, in the
// per-merge cash mode, a cash bonus) pop in, and the star slider fills toward the gift that opens
// every 15 stars; then it offers the next level and a replay. A loss offers a retry, or a revive
// for watching an advertisement, and counts the failure.
//
// The panel finds its parts by name under its node (CompletePanelView builds them).

#include "engine/base/Decimal.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pv {

class Button;
class GiftAnimator;
class GiftEffect;
class Image;
class LocalizationText;
class Text;

class CompletePanel : public Component {
public:
    // Stars needed for one star gift.
    static constexpr std::int32_t MaxSliderNum = 15;
    // The coins a won new level earns: a whole number from MinCoins below MaxCoinsExclusive.
    static constexpr std::int32_t MinCoins = 10;
    static constexpr std::int32_t MaxCoinsExclusive = 15;
    // What the star gift holds besides one prop.
    static constexpr std::int32_t GiftCoins = 30;

    // --- parts, found by name when the panel is made ---
    NodeRef SuccessObj;
    NodeRef FailObj;
    ComponentRef<Button> NextLevel;
    ComponentRef<Button> SuccessRetry;
    ComponentRef<LocalizationText> NextLevelText;
    std::vector<ComponentRef<Image>> StarList;
    NodeRef GiftObj;
    ComponentRef<pv::GiftAnimator> GiftAnimator;
    ComponentRef<GiftEffect> GiftParticle;
    ComponentRef<GiftEffect> GiftLightParticle;
    NodeRef SliderObj;
    ComponentRef<Image> FillImage;
    ComponentRef<Text> GiftProgress;
    NodeRef AddCoinObj;
    ComponentRef<Text> AddCountText;
    NodeRef BalanceObj;
    ComponentRef<Text> BalanceText;
    ComponentRef<Button> FailRetry;
    ComponentRef<Button> Retrieve;

    // --- state of the last ending ---
    // Where the gift box stands; it jumps away when a gift opens and comes back for the next win.
    Vec3 GiftPos;
    // On a win the next level, on a loss the lost one.
    std::int32_t Level = 0;
    std::int32_t PassLevelStarNum = 0;
    bool IsPlayOldLevel = false;
    // Stars this play added to the level's best; 0 when the best did not improve.
    std::int32_t AddStarNum = 0;
    bool IsSuccess = false;
    // How many levels have ended into this panel.
    int CompleteCount = 0;
    // The coins drawn for this win and the cash bonus drawn for it (0 when none was drawn).
    std::int32_t CoinCount = 0;
    Decimal BalanceBonus;

    // The game screen has started: the panel waits hidden with its buttons connected.
    void OnStart();
    // A level has ended. `CurrentLevel` is the session's level after the ending: on a win already
    // the next one.
    void Complete(bool isOldLevel, std::int32_t addStarNum, bool isSuccess, std::int32_t CurrentLevel,
                  std::int32_t passLevelStarNum);

    // The cash bonus of a newly won level, drawn by the player's current level (the one after the
    // level just won): a few cents, rounded to the cent; 0 on the guided first level and where the
    // level earns none.
    static Decimal RewardBalance();

    // The star gift of a win: one prop of a random kind and GiftCoins coins, recorded as owed to the
    // player (RewardGrant) before the stars that earned it are spent, so neither a closed window nor
    // a stop loses it. Recording the same win's gift again keeps one. Answers the gift's id.
    static std::string RecordStarGift(std::int32_t wonLevel, std::int32_t stars);

    void OnNextLevelClick();
    void OnSuccessRetryClick();
    void OnFailRetryClick();
    void OnRetrieveClick();

    void Awake() override;

private:
    struct Pose {
        Vec2 position;
        Vec3 scale;
    };

    void FindParts();
    void ConnectButtons();
    void Hide();
    void StopAnimations();
    Routine ShowResult();
    Routine StarGift();
    void SetGiftProgress(std::int32_t stars);
    void OpenGift(const std::string& id);
    void AddBalance(const Decimal& bonus);

    RoutineHandle m_result;
    TweenPtr m_fill;
    // The stars' own places and sizes, which every drop ends on.
    std::vector<Pose> m_starPoses;
    bool m_connected = false;
};

} // namespace pv
