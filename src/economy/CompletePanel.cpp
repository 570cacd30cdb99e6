/*
 * Plays the end of a level: the win sequence with stars, coins, cash and gift, or the fail page
 * with its retry and revive buttons. Complete stores the outcome in the fields, stops whatever
 * still plays and starts ShowResult, a coroutine that reads those fields and awaits StarGift when
 * there are new stars. Rewards are stored as the sequence runs, in StarGift ahead of the animation
 * that shows them. The buttons hide the panel and hand control back to GameController.
 */
#include "economy/CompletePanel.h"

#include "audio/AudioModule.h"
#include "core/GameController.h"
#include "economy/CompletePanelView.h"
#include "economy/PlayerDataModule.h"
#include "economy/RewardData.h"
#include "economy/RewardGrant.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AdPlacement.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "services/ExtensionMethod.h"
#include "shell/GameManager.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationText.h"
#include "ui/SceneParts.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace pv {
namespace {

constexpr Logger kLog{"CompletePanel"};
using P = CompletePanelView::Part;

// The beats of the win sequence, seconds of game time.
constexpr float kIntro = 0.15f;
constexpr float kStarDrop = 0.15f;
constexpr float kStarDropHeight = 80.0f;
constexpr float kStarDropScale = 1.5f;
constexpr float kRewardGrow = 0.1f;
constexpr float kButtonGrow = 0.15f;
constexpr float kStarStep = 0.05f;
constexpr float kGiftBurst = 0.6f;
constexpr float kGiftJump = 0.5f;
constexpr float kGiftJumpPower = 1.0f;
constexpr float kGiftAway = 1.0f;
constexpr float kGiftPresentScale = 1.6f;
// Above this the bonus of the late levels stops: the balance is about to reach its ceiling.
constexpr std::int64_t kLateBonusCeiling = 99;
constexpr const char* kRevivePlacement = "Game_Over";

using SceneParts::FindNamed;
using SceneParts::FindPart;
using SceneParts::SetActive;

void Send(AnalyticsEvents event, std::int32_t level) {
    AnalyticsManager::Instance().SendEvent(event, std::to_string(level));
}

void AskForInterstitial() {
    if (GameController* game = GameController::Instance())
        game->ShowInterstitialAd(AdPlacement::Interstitital::Level_Complete);
}

// The stars kept toward the next gift. Stored data outside 0..14 (a damaged store) is read as the
// nearest sensible count, so the slider never runs backwards or past its end.
std::int32_t StoredStars() {
    const int stored = PlayerDataModule::Instance().CurStarNum();
    const int stars = std::clamp(stored, 0, CompletePanel::MaxSliderNum);
    if (stars != stored) kLog.Error("stored star count {} read as {}", stored, stars);
    return stars;
}

// Both sides are cast to float, since whole-number division would give 0 for anything short of a
// full slider. With a slider of 15, 6 stars give 0.4.
float SliderShare(std::int32_t stars) {
    return static_cast<float>(stars) / static_cast<float>(CompletePanel::MaxSliderNum);
}

} // namespace

void CompletePanel::Awake() {
    FindParts();
}

void CompletePanel::FindParts() {
    Node* root = GetNode();
    SuccessObj = FindNamed(root, P::SuccessObj);
    FailObj = FindNamed(root, P::FailObj);
    NextLevel = FindPart<Button>(root, P::NextLevel);
    SuccessRetry = FindPart<Button>(root, P::SuccessRetry);
    NextLevelText = FindPart<LocalizationText>(root, P::NextLevelText);
    // StarList and m_starPoses are parallel lists: entry i of one belongs to entry i of the other.
    // They are cleared and filled together, and a child without an Image enters neither.
    StarList.clear();
    m_starPoses.clear();
    if (Node* list = FindNamed(root, P::StarList))
        for (const auto& child : list->Children())
            if (Image* image = child->GetComponent<Image>()) {
                StarList.emplace_back(image);
                // The pose is noted here, before any drop has moved the star, so ShowResult can
                // always put it back.
                m_starPoses.push_back({child->anchoredPosition, child->localScale});
            }
    GiftObj = FindNamed(root, P::GiftObj);
    GiftAnimator = FindPart<pv::GiftAnimator>(root, P::GiftAnimator);
    GiftParticle = FindPart<GiftEffect>(root, P::GiftParticle);
    GiftLightParticle = FindPart<GiftEffect>(root, P::GiftLightParticle);
    SliderObj = FindNamed(root, P::SliderObj);
    FillImage = FindPart<Image>(root, P::FillImage);
    GiftProgress = FindPart<Text>(root, P::GiftProgress);
    AddCoinObj = FindNamed(root, P::AddCoinObj);
    AddCountText = FindPart<Text>(root, P::AddCountText);
    BalanceObj = FindNamed(root, P::BalanceObj);
    BalanceText = FindPart<Text>(root, P::BalanceText);
    FailRetry = FindPart<Button>(root, P::FailRetry);
    Retrieve = FindPart<Button>(root, P::Retrieve);
}

void CompletePanel::OnStart() {
    Hide();
    // The gift's own place has to be read before the first gift jump carries it to the middle;
    // ShowResult returns it there at each win.
    if (Node* gift = GiftObj.Get()) GiftPos = gift->WorldPosition();
    SetActive(BalanceObj, false);
    SetActive(SuccessObj, false);
    SetActive(FailObj, false);
    ConnectButtons();
}

void CompletePanel::ConnectButtons() {
    // The screen starts once; a second start must not make every press count twice.
    if (m_connected) return;
    m_connected = true;
    SceneParts::Connect(NextLevel, this, &CompletePanel::OnNextLevelClick);
    SceneParts::Connect(SuccessRetry, this, &CompletePanel::OnSuccessRetryClick);
    SceneParts::Connect(FailRetry, this, &CompletePanel::OnFailRetryClick);
    SceneParts::Connect(Retrieve, this, &CompletePanel::OnRetrieveClick);
}

void CompletePanel::Hide() {
    SetActive(GetNode(), false);
}

void CompletePanel::StopAnimations() {
    // The coroutine goes first, so that it can't start new tweens after the running ones have been
    // killed.
    if (m_result.IsRunning()) StopCoroutine(m_result);
    m_result = RoutineHandle();
    if (m_fill) m_fill->Kill();
    m_fill.reset();
    // A killed tween leaves its node wherever it was, half dropped or half grown. ShowResult
    // therefore sets positions and scales afresh instead of relying on where the last run ended.
    for (const auto& star : StarList)
        Tweens::Kill(NodeOf(star));
    for (Node* node :
         {AddCoinObj.Get(), BalanceObj.Get(), GiftObj.Get(), NodeOf(NextLevel), NodeOf(SuccessRetry)})
        Tweens::Kill(node);
    if (pv::GiftAnimator* box = GiftAnimator.Get()) box->Rest();
    for (const auto& effect : {GiftParticle, GiftLightParticle})
        if (GiftEffect* e = effect.Get()) e->Rest();
}

// --- the ending -----------------------------------------------------------------------------------

void CompletePanel::Complete(bool isOldLevel, std::int32_t addStarNum, bool isSuccess,
                             std::int32_t CurrentLevel, std::int32_t passLevelStarNum) {
    // After a win CurrentLevel is already the level that follows: winning level 4 arrives as 5,
    // and the event below reports 4. After a loss it is the lost level itself. The button handlers
    // and StarGift rely on this difference.
    Level = CurrentLevel;
    PassLevelStarNum = passLevelStarNum;
    IsPlayOldLevel = isOldLevel;
    AddStarNum = addStarNum;
    IsSuccess = isSuccess;
    ++CompleteCount;
    kLog.Debug("level {} {}: {} stars ({} new){}", CurrentLevel, isSuccess ? "won" : "lost", passLevelStarNum,
               addStarNum, isOldLevel ? ", a replay" : "");

    // A fresh ending replaces whatever the last one was still playing.
    StopAnimations();
    SetActive(GetNode(), true);
    SetActive(SuccessObj, isSuccess);
    SetActive(FailObj, !isSuccess);
    // The caption takes the number one higher than the level index, so 5 is shown as 6.
    if (LocalizationText* caption = NextLevelText.Get()) caption->SetKey({CurrentLevel + 1});

    // Started only after the fields above are set and the old sequence is stopped, because
    // ShowResult reads the outcome from them.
    m_result = StartCoroutine(ShowResult());

    if (isSuccess) {
        AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowSuccessPanel,
                                               AnalyticsParams{{"level", std::to_string(CurrentLevel - 1)},
                                                               {"star", std::to_string(passLevelStarNum)}});
    } else {
        PlayerDataModule::Instance().SaveFailCount(CurrentLevel);
        AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowFailPanel,
                                               AnalyticsParams{{"level", std::to_string(CurrentLevel)}});
    }
}

Routine CompletePanel::ShowResult() {
    // The stars go dark on a loss too; only after that does a lost level leave the routine, with
    // none of the rewards below.
    for (const auto& star : StarList)
        SetActive(star, false);
    if (!IsSuccess) co_return;

    PlayerDataModule& player = PlayerDataModule::Instance();
    SetActive(BalanceObj, false);
    // Without new stars neither slider nor gift is shown, and StarGift is not run further down.
    const bool newStars = AddStarNum > 0;
    SetActive(SliderObj, newStars);
    SetActive(GiftObj, newStars);
    if (Node* gift = GiftObj.Get()) {
        gift->SetWorldPosition(GiftPos);
        gift->localScale = {1, 1, 1};
    }
    const std::int32_t stars = StoredStars();
    SetGiftProgress(stars);
    if (Image* fill = FillImage.Get()) fill->SetFillAmount(SliderShare(stars));
    // The upper bound is not itself drawn. The number is used only when the level is not a replay.
    const std::int32_t coins = Random::Shared().Range(MinCoins, MaxCoinsExclusive);
    // Everything that grows in later starts at scale 0, so the tweens to 1.0 below have something
    // to grow from.
    for (Node* node : {AddCoinObj.Get(), BalanceObj.Get(), NodeOf(NextLevel), NodeOf(SuccessRetry)})
        if (node) node->localScale = {0, 0, 0};
    SetActive(NextLevel, false);
    SetActive(SuccessRetry, false);
    co_await WaitForSeconds(kIntro);

    // The comparison is made in a signed type: a negative star count gives no stars, where an
    // unsigned comparison would turn it into a huge number. The list size caps the loop as well.
    for (std::size_t i = 0; static_cast<std::int64_t>(i) < PassLevelStarNum && i < StarList.size(); ++i) {
        if (Image* star = StarList[i].Get()) {
            Node* node = star->GetNode();
            // Every drop lands on the star's own place, whatever a cut-short one left behind.
            node->anchoredPosition = m_starPoses[i].position;
            node->localScale = m_starPoses[i].scale;
            SetActive(node, true);
            // From() makes the given value the start and the present one the end: the star falls
            // from height 80 to its own place while shrinking from 1.5 times its size. That is why
            // the pose is restored first.
            Tweens::LocalMoveY(node, kStarDropHeight, kStarDrop)->From();
            Tweens::Scale(node, m_starPoses[i].scale * kStarDropScale, kStarDrop)->From();
        }
        co_await WaitForSeconds(kStarDrop);
    }
    // With three stars the waits so far add up to 0.15 + 3 x 0.15 + 0.15 = 0.75 seconds before the
    // rewards appear.
    co_await WaitForSeconds(kStarDrop);

    // A replay skips this block and so brings neither coins nor cash; gift stars are decided
    // separately by AddStarNum.
    if (!IsPlayOldLevel) {
        if (Text* count = AddCountText.Get()) count->SetText(fmt::format("+{}", coins));
        if (Node* coin = AddCoinObj.Get()) Tweens::Scale(coin, 1.0f, kRewardGrow);
        const Decimal bonus = RewardBalance();
        // A bonus of zero means that this level pays none; the cash display then stays hidden and
        // the balance is untouched.
        if (player.ShowBalance() && bonus > Decimal()) {
            SetActive(BalanceObj, true);
            if (Text* text = BalanceText.Get()) text->SetText("+" + bonus.ToString());
            if (Node* cash = BalanceObj.Get()) Tweens::Scale(cash, 1.0f, kRewardGrow);
            AddBalance(bonus);
        }
        // No wait lies between the cash above and the coins here, so stopping the sequence can't
        // store one without the other.
        player.UpdateMoney(coins);
        co_await WaitForSeconds(kRewardGrow);
    }

    if (AddStarNum > 0) co_await StarGift();
    // Coins, cash and gift stars are stored: nothing of the win is left for the next start.
    if (GameController* game = GameController::Instance()) game->WinRewarded();

    SetActive(NextLevel, true);
    if (Node* next = NodeOf(NextLevel)) Tweens::Scale(next, 1.0f, kButtonGrow);
    // The replay button appears only once the next-level button has finished growing.
    co_await WaitForSeconds(kButtonGrow);

    // The guided first level has nothing to replay.
    if (!GameManager::GuideRunning()) {
        SetActive(SuccessRetry, true);
        if (Node* retry = NodeOf(SuccessRetry)) Tweens::Scale(retry, 1.0f, kButtonGrow);
    }
    // This comes after both places in the sequence that ask GuideRunning, the cash bonus and the
    // replay button.
    if (GameManager* manager = GameManager::Instance()) manager->IsGuide = false;
}

// Adds the new stars to the kept count and animates the slider, ending in one of two ways: a full
// slider opens the gift and returns, otherwise the new count is kept. CurStar is just the number
// on display; the stored count is written before the animation begins.
Routine CompletePanel::StarGift() {
    PlayerDataModule& player = PlayerDataModule::Instance();
    std::int32_t CurStar = StoredStars();
    const std::int32_t Count = CurStar + AddStarNum;

    if (Count >= MaxSliderNum) {
        // The gift is owed before the stars that earn it are gone.
        const std::string giftId = RecordStarGift(Level - 1, PassLevelStarNum);
        // The stars past the fifteenth are not kept for the next gift.
        player.SetCurStarNum(0);
        // Only the stars needed to fill the slider are animated. With a slider of 15, 13 kept
        // stars and 3 new ones, Count is 16 and missing is 2: the fill takes 0.1 seconds and the
        // text steps through 14 and 15.
        const std::int32_t missing = MaxSliderNum - CurStar;
        if (Image* fill = FillImage.Get())
            m_fill = Tweens::FillAmount(fill, 1.0f, static_cast<float>(missing) * kStarStep);
        for (std::int32_t i = 0; i < missing; ++i) {
            co_await WaitForSeconds(kStarStep);
            ++CurStar;
            SetGiftProgress(std::min(CurStar, MaxSliderNum));
        }
        // The fill tween and the counting loop are timed separately and need not end together.
        // Killing the tween and setting the full value makes both agree before the gift bursts.
        if (m_fill) m_fill->Kill();
        m_fill.reset();
        if (Image* fill = FillImage.Get()) fill->SetFillAmount(1);
        SetGiftProgress(MaxSliderNum);

        AudioModule::Instance().PlayAudioEffect("complete_rewardbox");
        if (GiftEffect* sparkles = GiftParticle.Get()) sparkles->Play();
        if (pv::GiftAnimator* box = GiftAnimator.Get()) box->SetTrigger(pv::GiftAnimator::Go);
        if (GiftEffect* light = GiftLightParticle.Get()) light->Play();
        co_await WaitForSeconds(kGiftBurst);

        if (Node* gift = GiftObj.Get()) {
            Tweens::WorldJump(gift, {0, 0, 0}, kGiftJumpPower, 1, kGiftJump);
            // It comes forward as it goes to the middle, where the gift window opens.
            Tweens::Scale(gift, kGiftPresentScale, kGiftJump);
        }
        // The wait is longer than the jump, 1.0 against 0.5 seconds, so the gift rests in the
        // middle for a moment before its window takes over.
        co_await WaitForSeconds(kGiftAway);

        SetActive(GiftObj, false);
        // Should the sequence be stopped before this point, the gift still stands in the pending
        // list from RecordStarGift; only its opening here is lost.
        OpenGift(giftId);
        co_return;
    }

    // Stored before the animation, so a sequence cut short by a new ending loses no stars.
    player.SetCurStarNum(Count);
    // With a slider of 15, 4 kept stars and 3 new ones, the bar goes to 7/15 in 0.15 seconds while
    // the loop counts 5, 6, 7.
    if (Image* fill = FillImage.Get())
        m_fill = Tweens::FillAmount(fill, SliderShare(Count), static_cast<float>(AddStarNum) * kStarStep);
    for (std::int32_t i = 0; i < AddStarNum; ++i) {
        co_await WaitForSeconds(kStarStep);
        ++CurStar;
        SetGiftProgress(std::min(CurStar, MaxSliderNum));
    }
    if (m_fill) m_fill->Kill();
    m_fill.reset();
    if (Image* fill = FillImage.Get()) fill->SetFillAmount(SliderShare(Count));
}

void CompletePanel::SetGiftProgress(std::int32_t stars) {
    if (Text* text = GiftProgress.Get())
        text->SetText(std::to_string(stars) + "/" + std::to_string(MaxSliderNum));
}

// Enters the gift in the pending list and returns its id, by which OpenGift looks it up after the
// animation. Winning level 4 with 3 stars gives "star-gift-4-3".
std::string CompletePanel::RecordStarGift(std::int32_t wonLevel, std::int32_t stars) {
    // A level gives a gift only when its best grows, so level and stars name one win for good.
    const std::string id = fmt::format("star-gift-{}-{}", wonLevel, stars);
    // An id that is still pending is returned as it is: no second gift is added and no new prop
    // drawn.
    for (const RewardGrant::Gift& owed : RewardGrant::Pending())
        if (owed.Id == id) return id;
    // The upper bound of Range is left out, hence the + 1 that keeps Shuffle in the draw. The cast
    // relies on the values from Back to Shuffle being props without a gap.
    const auto prop = static_cast<RewardIcon>(Random::Shared().Range(
        static_cast<int>(RewardIcon::Back), static_cast<int>(RewardIcon::Shuffle) + 1));
    RewardGrant::AddPending(id, {{prop, 1}, {RewardIcon::Coin, GiftCoins}});
    return id;
}

// Looks the gift up again instead of being handed its rewards, because the list may have changed
// while the animation ran.
void CompletePanel::OpenGift(const std::string& id) {
    for (const RewardGrant::Gift& owed : RewardGrant::Pending())
        if (owed.Id == id) {
            UIManager::Instance().ShowUI(UIPath::GiftRewardPanel,
                                         {owed.Rewards, std::vector<std::string>{id}});
            return;
        }
    // Collected already (a gift window of an earlier gift took it along): nothing is owed.
    kLog.Debug("star gift {} was collected with an earlier gift", id);
}

void CompletePanel::AddBalance(const Decimal& bonus) {
    // Through the game screen, which floats the amount up from its header and sends the marks the
    // balance reaches; without a screen the balance is stored alone.
    if (GameController* game = GameController::Instance()) {
        game->UpdateBalance(bonus);
        return;
    }
    PlayerDataModule& player = PlayerDataModule::Instance();
    player.SetBalance(player.Balance() + bonus);
}

// Draws the cash bonus by the player's current level, or answers zero for a level that pays none.
// The branches are tried in order, so each later one sees only levels the earlier ones turned
// down. During the guide there is no bonus.
Decimal CompletePanel::RewardBalance() {
    if (GameManager::GuideRunning()) return Decimal();
    PlayerDataModule& player = PlayerDataModule::Instance();
    const int L = player.CurrentLevel();
    float low = 0;
    float high = 0;
    // Up to level 9 every level pays, and with the highest range.
    if (L <= 9) {
        low = 0.2f;
        high = 0.3f;
    } else if ((L <= 39 && L % 2 == 0) || (L <= 99 && L % 5 == 0)) {
        low = 0.15f;
        high = 0.25f;
    } else if (L <= 149 && L % 5 == 0) {
        low = 0.1f;
        high = 0.2f;
    } else if (L >= 150 && L % 5 == 0 && player.Balance() < Decimal::FromInt(kLateBonusCeiling)) {
        low = 0.1f;
        high = 0.2f;
    } else {
        return Decimal();
    }
    // Rounded to whole cents, so that the amount shown is the amount added; 0.237 becomes 0.24.
    return Decimal::FromFloat(Random::Shared().Range(low, high)).Round(2, MidpointRounding::ToEven);
}

// --- buttons --------------------------------------------------------------------------------------

void CompletePanel::OnNextLevelClick() {
    AudioModule::Instance().PlayClick();
    Hide();
    // The guided level is over once its player moves on, even when the press came before the
    // sequence's last beat could say so.
    if (GameManager* manager = GameManager::Instance()) manager->IsGuide = false;
    AskForInterstitial();
    // After a win Level is already the level to play next, so it is loaded without adding one.
    if (GameController* game = GameController::Instance()) game->Load(Level);
    Send(AnalyticsEvents::SuccessNextButtonClick, Level);
}

void CompletePanel::OnSuccessRetryClick() {
    AudioModule::Instance().PlayClick();
    Hide();
    AskForInterstitial();
    // The level just won lies one below Level, which has moved on by then.
    if (GameController* game = GameController::Instance()) game->Retry(Level - 1);
    Send(AnalyticsEvents::SuccessRetryButtonClick, Level);
}

void CompletePanel::OnFailRetryClick() {
    AudioModule::Instance().PlayClick();
    Hide();
    AskForInterstitial();
    // After a loss Level is the lost level itself, so nothing is subtracted here.
    if (GameController* game = GameController::Instance()) game->Retry(Level);
    Send(AnalyticsEvents::FailRetryButtonClick, Level);
}

void CompletePanel::OnRetrieveClick() {
    AudioModule::Instance().PlayClick();
    // Sent at the press, before the advertisement is checked, so presses that find no video are
    // counted too.
    Send(AnalyticsEvents::FailReviveButtonClick, Level);
    AdsWrapper* ads = AdsWrapper::Instance();
    if (ads && ads->IsRewardAdReady()) {
        // The panel is reached through a reference because it may be gone when the video ends.
        // Retrieve goes to the game screen and runs for a watched video either way.
        const ComponentRef<CompletePanel> self(this);
        ads->ShowVideo(
            [self](bool rewarded) {
                // Watched to the end: the level goes on. Closed early: the panel stays.
                if (!rewarded) return;
                if (CompletePanel* panel = self.Get()) panel->Hide();
                if (GameController* game = GameController::Instance()) game->Retrieve();
            },
            nullptr, kRevivePlacement);
        // The message below is only for the case without a video; unlike the other buttons, this
        // one leaves the panel open until the reward is earned.
        return;
    }
    GameManager::ShowLocalizedMessage(LocalizationKeys::NoVideo);
}

} // namespace pv
