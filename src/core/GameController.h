#pragma once
// One play of a level on the game screen: it starts the screen, loads a level (fresh, or resumed
// from the saved snapshot), keeps the score and the stars with their progress bar, answers the
// screen's buttons and the three props, runs the guided first level, ends the level on a win or a
// loss and paces the interstitials. The board and the tray do the play itself; they report their
// score and the end of the level here.
//
// The controller finds the parts of its screen by name (GameScreen builds them), so the screen
// can be restyled without touching this class. Every part is optional: a controller without a
// screen (the board and tray tests) still keeps the score, the undo records and the snapshot.

#include "core/GameLevel.h"
#include "core/HistoryData.h"
#include "core/LevelHistoryData.h"
#include "engine/base/Decimal.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "services/AdPlacement.h"
#include "services/EventInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pv {

class Button;
class CanvasGroup;
class CompletePanel;
class Image;
class LocalizationText;
class Text;

enum class GameState : std::int32_t {
    Ready = 0,    // screen started, no level yet (the guided level plays in this state)
    Start = 1,    // a level is being played
    GameOver = 2, // the level has ended
};

class GameController : public Component {
public:
    // The live instance, or null before one is made (and after it is gone).
    static GameController* Instance();

    // The preference key of the snapshot of the unfinished level; empty text means none.
    static constexpr const char* LevelHistoryStr = "LevelHistoryStr";
    // The preference key of a won level whose rewards are still being stored (LevelWinRecord);
    // empty text means none.
    static constexpr const char* PendingWinStr = "PendingWinStr";
    // Load(LoadCurrentLevel) loads the player's current level.
    static constexpr std::int32_t LoadCurrentLevel = -100;
    // The guided first level's index.
    static constexpr std::int32_t GuideLevel = -1;
    // Length of the progress bar; the star markers sit at its left end, middle and right end.
    static constexpr float SliderLength = 666.9f;

    // --- parts of the screen, found by name when the controller is made ---
    ComponentRef<CanvasGroup> GuideText1;
    ComponentRef<CanvasGroup> GuideText2;
    NodeRef GuideHand;
    NodeRef GuideBg;
    ComponentRef<Button> MenuBtn;
    ComponentRef<Button> ShopBtn;
    ComponentRef<Button> BackPropBtn;
    ComponentRef<Button> ShufflePropBtn;
    ComponentRef<Button> TipPropBtn;
    ComponentRef<Button> TipsBtn;
    ComponentRef<Button> TurnTableBtn;
    ComponentRef<Button> KeepPlayBtn;
    ComponentRef<Button> BalanceBtn;
    ComponentRef<Button> BalanceNewBtn;
    ComponentRef<pv::CompletePanel> CompletePanel;
    NodeRef BottomTools;
    NodeRef HeadTools;
    ComponentRef<Image> BackgroundImage;
    ComponentRef<LocalizationText> TitleText;
    ComponentRef<Text> ScoreText;
    // "Combo N" beside the score: the level's chained merges, hidden while there are none.
    ComponentRef<LocalizationText> ComboText;
    ComponentRef<Text> BackPropCountText;
    NodeRef BackPropMark;
    ComponentRef<Text> TipPropCountText;
    NodeRef TipPropMark;
    ComponentRef<Text> ShufflePropCountText;
    NodeRef ShufflePropMark;
    ComponentRef<Image> SliderImage;
    // One earned-star image per star threshold, and the empty star behind each.
    std::vector<ComponentRef<Image>> StarList;
    std::vector<ComponentRef<Image>> EmptyStarList;
    NodeRef BalancePanel;
    ComponentRef<LocalizationText> BalanceRedeemText;
    // The panel's own balance line and its close button, beside `KeepPlayBtn`.
    ComponentRef<Text> BalancePanelText;
    ComponentRef<Button> BalancePanelCloseBtn;
    NodeRef BalanceObj;
    ComponentRef<Text> BalanceText;
    NodeRef BalanceAddObj;
    ComponentRef<Image> TurnTableImage;
    ComponentRef<Text> TurnTableText;
    // The coin counter of the top bar.
    ComponentRef<Text> CoinCountText;

    // --- the spin wheel button (GameControllerWheel.cpp) ---
    // When the wheel may be spun again, Unix seconds; 0 when it may be now.
    std::int64_t NextTurnTableTime = 0;
    // Reads the stored cooldown: a button still cooling down counts down, else it is tappable.
    void RefreshTurnTableTime();
    void OnTurnTableBtnClick();
    // The wheel was spun: the cooldown starts now, kept across restarts.
    void RecvTurnTable(const EventInfo& info);

    // --- state of the play ---
    GameState CurState() const { return m_CurState; }
    // The level on screen; -1 until one is loaded and for the guided level.
    std::int32_t LevelID = -1;
    std::int32_t Score = 0;
    // The score the progress bar shows; it follows Score a little each frame.
    std::int32_t SliderSourceScore = 0;
    // The level is below the player's current level: a replay, which keeps no snapshot.
    bool IsOldLevel = false;
    GameLevel Level;
    // Stars earned so far in this play (0 to 3).
    std::int32_t StarCount = 0;
    // Undo records of this play, newest last.
    std::vector<HistoryData> HistoryQueue;
    // How often the guide hand has moved on, and where it stood when the screen started.
    std::int32_t count = 0;
    Vec3 HandPostion;
    // Level completions since the last interstitial; 2 on every launch, so the first completion
    // of a launch can show one at once.
    std::int32_t AdStep = 2;

    // --- operations ---
    // Starts level `level` (LoadCurrentLevel: the player's current level; GuideLevel: the guided
    // level, rebuilt from its fixed values), resuming its snapshot when it has one. A level that
    // cannot be read or played leaves the snapshot as it is: the player is told so and the next
    // playable level loads instead.
    void Load(std::int32_t level);
    // Drops the snapshot, counts a restart and loads the level afresh.
    void Retry(std::int32_t level);
    // Adds to the score of this play; `Combo` is the tray's running count of chained merges.
    void UpdateScore(std::int32_t AddSocre, std::int32_t Combo);
    // Ends the level once: a second call for the same level (a loss right after the win that
    // emptied the board) is ignored. A win is written as a pending record before anything else,
    // so a game stopped at any point of it finishes the win at its next start.
    void GameOver(bool IsSuccess);
    // The completion screen has paid the win's coins and gift stars: the win is complete.
    void WinRewarded();
    // Shows an interstitial when the pacing allows: after Level_Complete only every few levels.
    void ShowInterstitialAd(AdPlacement::Interstitital placement);
    // The revive of a lost level: the last three taken tiles go back to the board.
    void Retrieve();
    void SaveMergeHistory(HistoryData Data);
    // Writes the snapshot of the unfinished level; called at the end of every tray chain.
    void SaveLevelHistory();
    // The stored snapshot, whatever level it belongs to; none for a replay, when there is none,
    // and when the stored text is damaged (it is then dropped, with one log line).
    std::optional<LevelHistoryData> GetLevelHistory();
    // Moves the guided level's hints on; does nothing outside the guided level.
    void RefreshGuide(bool isText);
    // Hands consent changes to advertising and asks for consent.
    void InitGDPR();
    // Offers the daily gift 0.4 s from now, when the remote switch and the day allow; any gift
    // given earlier and not yet collected opens then too.
    void ShowDailyRewrad();
    // Whether the daily gift may open now: switched on, not the first day of play, and not yet
    // offered on this calendar day.
    bool DailyRewardDue() const;
    // When the daily gift was last offered (Unix seconds); -100 when never.
    static constexpr std::int64_t NoDailyReward = -100;
    std::int64_t LastDailyRewardTime() const;
    void SetLastDailyRewardTime(std::int64_t value);
    // Stops the progress bar where it is.
    void StopSliderAni();

    // --- the cash balance (GameControllerCash.cpp) ---
    // Adds `balance` to the stored balance, shows it in the header with a floating "+ amount", and
    // sends each of the 60, 80, 90 and 99 dollar marks the new balance reaches, once per install.
    void UpdateBalance(const Decimal& balance);
    // Whether merges of this play may earn cash: a first play of a new level that has failed at most
    // once and was never restarted, outside the guided level, in the per-merge cash mode.
    bool ShouldAddBalance() const;
    // The floating button to the cash window: three pulses, then it hides itself. While the
    // completion screen lies over the game screen the button could be neither seen nor tapped, so
    // it is kept for the next play (or the revive) and pulses then.
    void ShowBalanceThumbnail();
    void HideBalanceThumbnail();
    // The header's balance group shows in either cash mode, outside the guided level.
    void RefreshBalanceObj();
    void OnBalanceBtnClick();
    void OnKeepPlayBtnClick();
    void OnBalancePanelCloseBtnClick();
    void OnBalanceNewBtnClick();

    // --- buttons and change handlers ---
    // The game screen's buttons click through their own ClickAudio (GameScreen), before these run.
    void OnMenuBtnClick();
    void OnShopBtnClick();
    void OnTipsBtnClick();
    void OnBackPropBtnClick();
    void OnShufflePropBtnClick();
    void OnTipPropBtnClick();
    void RefreshBackPropCount(int Count);
    void RefreshTipPropCount(int Count);
    void RefreshShufflePropCount(int Count);
    void RefreshBackgroundThemeChange(int Count);
    void RefreshMoney(int Count);
    void OnBalanceUIRefresh(const EventInfo& info);

    void Awake() override;
    // The screen start.
    void Start() override;
    void OnDestroy() override;

private:
    void FindParts();
    // The file that level `level` plays: its own while there is one, else the shipped files in
    // turn (level index modulo their number), and then `borrowed` is set. None when there is no
    // file at all.
    std::optional<std::string> LoadLevelText(std::int32_t level, bool& borrowed);
    // Level `id` read and checked for play (its file, its fields, a value pool at its own
    // difficulty); none with the reason in `problem`.
    std::optional<GameLevel> ReadPlayableLevel(std::int32_t id, std::string& problem);
    // Level `failed` cannot be played: tells the player and loads the first playable level after it.
    void OfferNextLevel(std::int32_t failed);
    // Stores whatever a win that was cut short left unstored; nothing when no win is pending.
    void FinishPendingWin();
    void ConnectButtons();
    // The daily offer and the gifts still owed, after the first load.
    void OfferRewards();
    void LoadGuideLevel();
    void InitStar(const GameLevel& level);
    Routine SliderAni(std::int32_t Max);
    // The stars a score earns: 0 to 3.
    std::int32_t StarsFor(std::int32_t score) const;
    void ShowStarImages(std::int32_t stars);
    void AlterLevel();
    std::vector<std::int32_t> GetStarScore() const;
    // Whether a prop button may act now: the level is being played and no finger rests on a tile.
    bool PropsUsable() const;
    void DropLevelHistory();
    static void RefreshPropCount(Text* text, Node* mark, int Count);

    static inline ComponentRef<GameController> s_instance;
    GameState m_CurState = GameState::Ready;
    // How many level files are shipped (one past the highest number), found at the first level
    // that has no file of its own; -1 until then.
    std::int32_t m_ShippedLevels = -1;
    // A level with its star thresholds is on screen, so the progress bar has a length.
    bool m_LevelLoaded = false;
    // The chained merges the combo label shows; -1 before the first score of a play.
    std::int32_t m_ShownCombo = -1;
    // Shows `combo` chained merges beside the score (nothing for none), with a pop when it grows.
    void ShowCombo(std::int32_t combo);
    RoutineHandle m_SliderAni;
    // The wheel button's countdown and its pulse every 45 s.
    Routine TurnTableCountdown();
    Routine TurnTableAttention();
    void SetTurnTableTappable(bool tappable);
    RoutineHandle m_TurnTableCountdown;
    RoutineHandle m_TurnTableAttention;
    SequencePtr m_TurnTablePulse;
    // The guide hand's pulse and its move to the next tile.
    SequencePtr sequence;
    TweenPtr m_HandMove;
    // The floating cash button's three pulses.
    SequencePtr m_BalanceNewPulse;
    // The floating button was due while the completion screen covered it.
    bool m_BalanceThumbnailOwed = false;
    bool CompleteScreenShown() const;
    // The completion screen comes over the game screen: a pulsing button waits for the next play.
    void KeepBalanceThumbnailForLater();
    void ShowOwedBalanceThumbnail();
};

} // namespace pv
