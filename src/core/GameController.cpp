/*
 * Runs the game screen: it finds the screen's parts, loads levels, tracks score and stars, ends
 * levels and answers the buttons. Start subscribes to the services, starts the tray and the board,
 * completes a win left half stored, then loads the guided level at once or the current one after a
 * short delay. Load checks a level before changing the screen, then restores board and tray from
 * the snapshot or deals afresh. GameOver writes a win as one record before storing its parts;
 * FinishPendingWin works from that record if it is still there later.
 */
#include "core/GameController.h"

#include "audio/AudioModule.h"
#include "core/CardController.h"
#include "core/DifficultyRules.h"
#include "core/GameScreen.h"
#include "core/LevelWinRecord.h"
#include "core/MergeController.h"
#include "economy/CompletePanel.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "economy/RemoteSettingProvider.h"
#include "economy/RewardData.h"
#include "economy/RewardGrant.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/ExtensionMethod.h"
#include "services/GDPRConsent.h"
#include "services/TimeManager.h"
#include "services/TimeUtil.h"
#include "shell/GameManager.h"
#include "text/FormatArg.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"
#include "text/LocalizationText.h"
#include "ui/SceneParts.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/WindowFrame.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace pv {
namespace {

constexpr Logger kLog{"GameController"};

constexpr float kFirstLoadDelay = 0.3f;
constexpr float kTipsDelay = 1.0f;
// The combo label's pop when the chain count grows.
constexpr float kComboPopScale = 1.3f;
// ShowCombo splits this into 0.08 s of growing and 0.12 s of shrinking back.
constexpr float kComboPopTime = 0.2f;
constexpr float kCompleteDelay = 0.2f;
// Longer than the 0.3 s of the first load, so the gift windows come up after that load has been
// tried.
constexpr float kDailyRewardDelay = 0.4f;
constexpr float kHandMoveTime = 0.5f;
constexpr float kHandPulseWait = 0.5f;
constexpr float kHandPulseTime = 0.5f;
constexpr float kHandPulseScale = 1.2f;
constexpr float kGuideFadeTime = 0.3f;
constexpr float kGuideTextGap = 0.2f;
constexpr float kGuideTextHold = 0.5f;
// The hint's hand stops at the third move: by then the player knows what to do.
constexpr std::int32_t kGuideHandMoves = 2;
constexpr const char* kRedeemAmount = "<color=#FEC536>$100</color>";

using SceneParts::FindNamed;
using SceneParts::FindPart;
using SceneParts::SetActive;

// Children without an Image are skipped, so an index into the result counts images, not children.
// A missing list gives an empty vector, which the star code handles through its size checks.
std::vector<ComponentRef<Image>> FindImages(Node* root, std::string_view name) {
    std::vector<ComponentRef<Image>> images;
    if (Node* list = FindNamed(root, name))
        for (const auto& child : list->Children())
            if (Image* image = child->GetComponent<Image>()) images.emplace_back(image);
    return images;
}

void Send(AnalyticsEvents event) {
    AnalyticsManager::Instance().SendEvent(event);
}

void Send(AnalyticsEvents event, std::string param) {
    AnalyticsManager::Instance().SendEvent(event, std::move(param));
}

void OpenWindow(const char* path, const UIParams& parm = {}) {
    UIManager::Instance().ShowUI(path, parm);
}

} // namespace

GameController* GameController::Instance() {
    return s_instance.Get();
}

void GameController::Awake() {
    s_instance = this;
    FindParts();
}

// Looks the parts up by name once, in Awake, so that Start can use them. A part that is not found
// leaves its reference empty, and the code below tests a reference before calling through it.
void GameController::FindParts() {
    using P = GameScreen::Part;
    Node* root = GetNode();
    GuideText1 = FindPart<CanvasGroup>(root, P::GuideText1);
    GuideText2 = FindPart<CanvasGroup>(root, P::GuideText2);
    GuideHand = FindNamed(root, P::GuideHand);
    GuideBg = FindNamed(root, P::GuideBg);
    MenuBtn = FindPart<Button>(root, P::MenuBtn);
    ShopBtn = FindPart<Button>(root, P::ShopBtn);
    BackPropBtn = FindPart<Button>(root, P::BackPropBtn);
    ShufflePropBtn = FindPart<Button>(root, P::ShufflePropBtn);
    TipPropBtn = FindPart<Button>(root, P::TipPropBtn);
    TipsBtn = FindPart<Button>(root, P::TipsBtn);
    TurnTableBtn = FindPart<Button>(root, P::TurnTableBtn);
    KeepPlayBtn = FindPart<Button>(root, P::KeepPlayBtn);
    BalanceBtn = FindPart<Button>(root, P::BalanceBtn);
    BalanceNewBtn = FindPart<Button>(root, P::BalanceNewBtn);
    CompletePanel = FindPart<pv::CompletePanel>(root, P::CompletePanel);
    BottomTools = FindNamed(root, P::BottomTools);
    HeadTools = FindNamed(root, P::HeadTools);
    BackgroundImage = FindPart<Image>(root, P::BackgroundImage);
    TitleText = FindPart<LocalizationText>(root, P::TitleText);
    ScoreText = FindPart<Text>(root, P::ScoreText);
    ComboText = FindPart<LocalizationText>(root, P::ComboText);
    BackPropCountText = FindPart<Text>(root, P::BackPropCountText);
    BackPropMark = FindNamed(root, P::BackPropMark);
    TipPropCountText = FindPart<Text>(root, P::TipPropCountText);
    TipPropMark = FindNamed(root, P::TipPropMark);
    ShufflePropCountText = FindPart<Text>(root, P::ShufflePropCountText);
    ShufflePropMark = FindNamed(root, P::ShufflePropMark);
    SliderImage = FindPart<Image>(root, P::SliderImage);
    StarList = FindImages(root, P::StarList);
    EmptyStarList = FindImages(root, P::EmptyStarList);
    BalancePanel = FindNamed(root, P::BalancePanel);
    BalanceRedeemText = FindPart<LocalizationText>(root, P::BalanceRedeemText);
    // This and the close button are searched for under BalancePanel instead of the root, so
    // BalancePanel has to be found first.
    BalancePanelText = FindPart<Text>(BalancePanel.Get(), P::BalancePanelText);
    BalancePanelCloseBtn = FindPart<Button>(BalancePanel.Get(), WindowFrame::CloseBtn);
    BalanceObj = FindNamed(root, P::BalanceObj);
    BalanceText = FindPart<Text>(root, P::BalanceText);
    BalanceAddObj = FindNamed(root, P::BalanceAddObj);
    TurnTableImage = FindPart<Image>(root, P::TurnTableImage);
    TurnTableText = FindPart<Text>(root, P::TurnTableText);
    CoinCountText = FindPart<Text>(root, P::CoinCountText);
}

void GameController::OnDestroy() {
    StopSliderAni();
    // Nothing to take out of services that are already gone (or were never made).
    if (PlayerDataModule::CheckInstance()) {
        PlayerDataModule& player = PlayerDataModule::Instance();
        player.SetBackPropCountChange.Remove(SetCountChange::Of(this, &GameController::RefreshBackPropCount));
        player.SetTipPropCountChange.Remove(SetCountChange::Of(this, &GameController::RefreshTipPropCount));
        player.SetShufflePropCountChange.Remove(
            SetCountChange::Of(this, &GameController::RefreshShufflePropCount));
        player.SetBackgroundThemeChange.Remove(
            SetCountChange::Of(this, &GameController::RefreshBackgroundThemeChange));
        player.SetMoneyCountChange.Remove(SetCountChange::Of(this, &GameController::RefreshMoney));
    }
    if (EventManager::CheckInstance()) {
        EventManager& bus = EventManager::Instance();
        bus.RemoveEvent(EventName::UI_BALANCE_REFRESH,
                        EventDelegateCallback::Of(this, &GameController::OnBalanceUIRefresh));
        bus.RemoveEvent(EventName::GAME_TRUNTABLE_SPIN,
                        EventDelegateCallback::Of(this, &GameController::RecvTurnTable));
    }
    // Cleared only while it still points here. If another screen has already run Awake, its
    // registration must survive the end of this one.
    if (s_instance.Get() == this) s_instance = ComponentRef<GameController>();
}

// --- the screen start -----------------------------------------------------------------------------

void GameController::Start() {
    InitGDPR();

    EventManager& bus = EventManager::Instance();
    bus.RegisterEvent(EventName::UI_BALANCE_REFRESH,
                      EventDelegateCallback::Of(this, &GameController::OnBalanceUIRefresh));
    bus.RegisterEvent(EventName::GAME_TRUNTABLE_SPIN,
                      EventDelegateCallback::Of(this, &GameController::RecvTurnTable));

    AudioModule::Instance().PlayBackgroundMusic("bg_music");

    PlayerDataModule& player = PlayerDataModule::Instance();
    player.SetBackPropCountChange.Add(SetCountChange::Of(this, &GameController::RefreshBackPropCount));
    player.SetTipPropCountChange.Add(SetCountChange::Of(this, &GameController::RefreshTipPropCount));
    player.SetShufflePropCountChange.Add(SetCountChange::Of(this, &GameController::RefreshShufflePropCount));
    player.SetBackgroundThemeChange.Add(
        SetCountChange::Of(this, &GameController::RefreshBackgroundThemeChange));
    player.SetMoneyCountChange.Add(SetCountChange::Of(this, &GameController::RefreshMoney));

    ConnectButtons();
    RefreshTurnTableTime();
    m_TurnTableAttention = StartCoroutine(TurnTableAttention());

    m_CurState = GameState::Ready;
    HistoryQueue.clear();
    // The panel, the tray and the board are started before FinishPendingWin and before a level is
    // loaded into them.
    if (pv::CompletePanel* panel = CompletePanel.Get()) panel->OnStart();
    SetActive(GuideBg, false);
    SetActive(GuideHand, false);

    // The hand's resting place is taken before a hint moves it. LoadGuideLevel and RefreshGuide
    // put the hand back here.
    if (Node* hand = GuideHand.Get()) HandPostion = hand->WorldPosition();

    if (MergeController* tray = MergeController::Instance()) tray->OnStart();
    if (CardController* board = CardController::Instance()) board->OnStart();

    // A win cut short by the end of the last run is completed before its level counts as current.
    FinishPendingWin();
    const bool guide = GameManager::GuideRunning();
    LevelID = guide ? GuideLevel : player.CurrentLevel();
    // Levels count from 0 inside the game and from 1 on screen, so level 0 is titled 1.
    if (LocalizationText* title = TitleText.Get()) title->SetKey({LevelID + 1});

    if (Text* balance = BalanceText.Get()) balance->SetText(player.Balance().ToString());
    if (LocalizationText* redeem = BalanceRedeemText.Get()) redeem->SetKey({kRedeemAmount});

    if (Image* fill = SliderImage.Get()) fill->SetFillAmount(0);
    for (const auto& star : StarList)
        SetActive(star, false);
    for (const auto& star : EmptyStarList)
        SetActive(star, false);

    // The handlers added above follow later changes; these direct calls show the values the player
    // already has.
    RefreshBackPropCount(player.BackPropCount());
    RefreshTipPropCount(player.TipPropCount());
    RefreshShufflePropCount(player.ShufflePropCount());
    RefreshBackgroundThemeChange(player.BackgroundTheme());
    RefreshMoney(player.Money());

    RefreshBalanceObj();

    // The guided level loads at once and returns here, so neither the bars' entrance nor the daily
    // gift runs with it.
    if (guide) {
        LoadGuideLevel();
        return;
    }

    // The bars come in from beyond their edges to where the screen placed them.
    if (Button* menu = MenuBtn.Get()) {
        Node* node = menu->GetNode();
        Tweens::LocalMoveX(node, node->LocalPosition().x - 200, 0.5f)->From();
    }
    if (Button* tips = TipsBtn.Get()) {
        Node* node = tips->GetNode();
        Tweens::LocalMoveX(node, node->LocalPosition().x + 200, 0.5f)->From();
    }
    if (Node* bottom = BottomTools.Get())
        Tweens::LocalMoveY(bottom, bottom->LocalPosition().y - 250, 0.3f)->From();
    if (Node* head = HeadTools.Get()) Tweens::LocalMoveY(head, head->LocalPosition().y + 250, 0.3f)->From();

    // The timer can outlast the screen, so it holds a reference that is tested when it fires.
    // LevelID is read at that moment, not now.
    const ComponentRef<GameController> self(this);
    TimeManager::Instance().WaitForAction(kFirstLoadDelay, [self] {
        if (GameController* game = self.Get()) game->Load(game->LevelID);
    });
    ShowDailyRewrad();
}

// --- the daily gift -------------------------------------------------------------------------------

std::int64_t GameController::LastDailyRewardTime() const {
    return PlayerPrefsUtil::GetInt64(GameDefine::LastDailyRewardTime, NoDailyReward);
}

void GameController::SetLastDailyRewardTime(std::int64_t value) {
    PlayerPrefsUtil::SetInt64(GameDefine::LastDailyRewardTime, value);
}

void GameController::ShowDailyRewrad() {
    const ComponentRef<GameController> self(this);
    TimeManager::Instance().WaitForAction(kDailyRewardDelay, [self] {
        if (GameController* game = self.Get()) game->OfferRewards();
    });
}

// Three tests in turn: the remote switch, not the first day, and no gift yet on this UTC day. It
// goes by the calendar day and not by elapsed time: after an offer at 23:50 UTC the next one is
// due at 00:00, ten minutes later.
bool GameController::DailyRewardDue() const {
    if (!RemoteSettingProvider::DailyReardSate()) return false;
    // Without the start-up's record of the first launch every day counts as the first.
    const GameManager* manager = GameManager::Instance();
    if (!manager || manager->IsFirstDayLogin()) return false;
    const std::int64_t last = LastDailyRewardTime();
    return last == NoDailyReward || !TimeUtil::UtcSameDay(last);
}

// Gifts still owed are offered first and do not depend on the daily test, so both windows can be
// opened by one call.
void GameController::OfferRewards() {
    // A gift the player was given and never collected (the window closed, the game stopped).
    std::vector<std::string> ids;
    // The rewards of the pending gifts are joined into one list while the ids stay one per gift.
    // Two gifts of three rewards open a single window with six rewards and two ids.
    std::vector<RewardData> owed;
    for (const RewardGrant::Gift& gift : RewardGrant::Pending()) {
        ids.push_back(gift.Id);
        owed.insert(owed.end(), gift.Rewards.begin(), gift.Rewards.end());
    }
    if (!ids.empty()) {
        kLog.Debug("{} gift(s) given earlier are offered again", ids.size());
        OpenWindow(UIPath::GiftRewardPanel, {std::move(owed), std::move(ids)});
    }
    if (!DailyRewardDue()) return;
    OpenWindow(UIPath::DailyRewardPanel);
    // The offer counts as given once the window is up, collected or not.
    SetLastDailyRewardTime(TimeUtil::GetCurrTime());
}

void GameController::InitGDPR() {
    // Registered before the request is made, so an answer that arrives at once still finds the
    // callback.
    GDPRConsent::Instance().RegistConsentChangeCallback([](bool result) {
        if (AdsWrapper* ads = AdsWrapper::Instance()) ads->OnConsentUpdate(result);
    });
    GDPRConsent::Instance().Request();
}

// One helper wires the buttons through pointers to member functions. A button that is missing is
// skipped, and a click that comes after this controller is gone does nothing.
void GameController::ConnectButtons() {
    const ComponentRef<GameController> self(this);
    auto connect = [&self](const ComponentRef<Button>& button, void (GameController::*handler)()) {
        if (Button* b = button.Get())
            b->onClick.AddListener([self, handler] {
                if (GameController* game = self.Get()) (game->*handler)();
            });
    };
    connect(MenuBtn, &GameController::OnMenuBtnClick);
    connect(BackPropBtn, &GameController::OnBackPropBtnClick);
    connect(ShufflePropBtn, &GameController::OnShufflePropBtnClick);
    connect(TipPropBtn, &GameController::OnTipPropBtnClick);
    connect(ShopBtn, &GameController::OnShopBtnClick);
    connect(TurnTableBtn, &GameController::OnTurnTableBtnClick);
    connect(TipsBtn, &GameController::OnTipsBtnClick);
    connect(BalanceBtn, &GameController::OnBalanceBtnClick);
    connect(KeepPlayBtn, &GameController::OnKeepPlayBtnClick);
    connect(BalancePanelCloseBtn, &GameController::OnBalancePanelCloseBtnClick);
    connect(BalanceNewBtn, &GameController::OnBalanceNewBtnClick);
}

// --- loading a level ------------------------------------------------------------------------------

std::optional<std::string> GameController::LoadLevelText(std::int32_t level, bool& borrowed) {
    // Levels past the last shipped file have none of their own: asking is normal play, not a miss
    // worth an error line (Load says so when a level ends up with no file at all).
    const auto read = [](std::int32_t file) -> std::optional<std::string> {
        const std::string key = "Levels/Level" + std::to_string(file);
        if (!Resources::Current().HasText(key)) return std::nullopt;
        return Resources::Current().LoadText(key);
    };
    // A level with its own file is returned unchanged. A negative level gets no substitute,
    // because the wrap-around below works on indices from 0 up.
    if (auto own = read(level); own || level < 0) return own;
    // A negative count means not counted yet. The listing is done once and the result kept for
    // later loads.
    if (m_ShippedLevels < 0) {
        // The files are numbered from 0 on; the highest number tells how many ship, so a file
        // missing among them is told from a level past them.
        m_ShippedLevels = 0;
        for (const std::string& name : Resources::Current().List("Levels")) {
            const auto dot = name.find('.');
            const std::string_view stem = std::string_view(name).substr(0, dot);
            // For Level12.json the stem is Level12 and the digits are 12, so at least 13 levels
            // ship. Level3b is refused because parsing stops before the end, and Level-1 because
            // its number is negative.
            if (stem.size() <= 5 || stem.substr(0, 5) != "Level") continue;
            std::int32_t number = 0;
            const auto digits = stem.substr(5);
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (ec == std::errc() && end == digits.data() + digits.size() && number >= 0)
                m_ShippedLevels = std::max(m_ShippedLevels, number + 1);
        }
        // Resources that cannot list their folders: count the files until the first gap.
        if (m_ShippedLevels == 0)
            while (read(m_ShippedLevels))
                ++m_ShippedLevels;
    }
    if (m_ShippedLevels == 0) return std::nullopt;
    // A level inside the shipped range has lost its file. That is reported as an error and not
    // covered up with another level's layout.
    if (level < m_ShippedLevels) {
        kLog.Error("level {} has no file Levels/Level{}, though {} levels ship", level, level,
                   m_ShippedLevels);
        return std::nullopt;
    }
    // Past the last shipped level the files come round again for their layouts only: the level
    // keeps its own number for progress, difficulty steps, stars and records (Load sets it).
    const std::int32_t file = level % m_ShippedLevels;
    // With 300 levels shipped, level 305 reads file 305 % 300 = 5. The flag tells
    // ReadPlayableLevel to put the level's own index back into the data.
    borrowed = true;
    kLog.Debug("level {} plays the file of level {} ({} levels shipped)", level, file, m_ShippedLevels);
    return read(file);
}

// Decides whether a level can be played without touching the screen, the score or the snapshot, so
// Load and OfferNextLevel can both probe with it. On failure it returns nothing and leaves the
// reason in `problem` for the log.
std::optional<GameLevel> GameController::ReadPlayableLevel(std::int32_t id, std::string& problem) {
    bool borrowed = false;
    const auto text = LoadLevelText(id, borrowed);
    if (!text) {
        problem = fmt::format("no resource Levels/Level{}", id);
        return std::nullopt;
    }
    // The checks run from cheap to costly: parsing, the level's own validation, the tile limit,
    // and last the value pool, which is needed only when no usable snapshot exists.
    GameLevelResult read = GameLevel::FromJson(*text);
    if (!read) {
        problem = std::move(read.Error);
        return std::nullopt;
    }
    // A borrowed layout is played as this level: its checkpoints and star rule go by the
    // player's index, not by the number the file was made for.
    if (borrowed) read.Level->id = id;
    const GameLevel& level = *read.Level;
    problem = level.ValidateForBoard();
    if (!problem.empty()) return std::nullopt;
    if (level.PositionCount() > static_cast<std::size_t>(CardController::kMaxPoolTiles)) {
        problem = fmt::format("{} tiles, more than the {} a board holds", level.PositionCount(),
                              CardController::kMaxPoolTiles);
        return std::nullopt;
    }
    // A level that resumes from its snapshot needs no deal; one dealt afresh needs a value pool.
    // The snapshot is only looked at here: what to do with it is decided once the level loads.
    bool resumes = false;
    // IsOldLevel still describes the previous level at this point, so the rule is applied to `id`
    // directly: a level below the current one is a replay and does not resume from a snapshot.
    if (id >= PlayerDataModule::Instance().CurrentLevel()) {
        const std::string saved = PlayerPrefsUtil::GetString(LevelHistoryStr);
        if (!saved.empty()) {
            const LevelHistoryResult snapshot = LevelHistoryData::FromJson(saved);
            resumes = snapshot && snapshot.Data->Level == id && snapshot.Data->Validate(level).empty();
        }
    }
    if (!resumes) {
        // The pool must hold exactly one value per position. A level with 60 positions and a pool
        // of 57 is refused here, before the screen has changed.
        const auto pool = CardController::ResolveLevel(level.cardCount, level.difficult, 0, /*quiet=*/true);
        if (!pool || pool->size() != level.PositionCount()) {
            problem =
                fmt::format("no value pool for {} tiles of {} values", level.cardCount, level.difficult);
            return std::nullopt;
        }
    }
    // `level` refers into this object, so it must not be used after the move.
    return std::move(read.Level);
}

// Looks for the next level that can be played, tells the player which one failed and which one
// follows, and loads it. Called by Load when its own level cannot be read.
void GameController::OfferNextLevel(std::int32_t failed) {
    // A few damaged files in a row are skipped; a longer run is no longer a stray file.
    constexpr std::int32_t kMaxSkipped = 20;
    std::int32_t offered = -1;
    // The search starts just after the failed level and stops at the last level or after 20 tries,
    // whichever comes first: after level 7 it looks at levels 8 to 27.
    for (std::int32_t next = failed + 1; next <= PlayerDataModule::MaxLevel && next <= failed + kMaxSkipped;
         ++next) {
        std::string problem;
        if (ReadPlayableLevel(next, problem)) {
            offered = next;
            break;
        }
        kLog.Error("level {} not loaded either: {}", next, problem);
    }
    if (GameManager* manager = GameManager::Instance()) {
        // Without a translation the key itself serves as the pattern, so the player still gets a
        // message.
        const std::string pattern = LocalizationManager::Instance()
                                        .GetValue(LocalizationKeys::LevelUnreadable)
                                        .value_or(LocalizationKeys::LevelUnreadable);
        // Both numbers are shown counting from 1: when level 7 failed and level 9 is offered, the
        // text gets 8 and 10. When nothing was found the failed number is given twice.
        manager->ShowMessage(FormatText(pattern, {failed + 1, (offered < 0 ? failed : offered) + 1}).text);
    }
    if (offered < 0) {
        kLog.Error("no playable level after level {}; the screen stays as it is", failed);
        return;
    }
    // Load reads the level again for itself. Should that fail, the search goes on from this higher
    // number, so the two methods cannot call each other without end.
    Load(offered);
}

void GameController::Load(std::int32_t level) {
    // Runs before the current level is looked up: completing a win can move the player on, and
    // LoadCurrentLevel must then mean the new level.
    FinishPendingWin();
    PlayerDataModule& player = PlayerDataModule::Instance();
    std::int32_t id = level == LoadCurrentLevel ? player.CurrentLevel() : level;
    // Tested before the range check, so the guided level's index is not clamped into the normal
    // range.
    if (id == GuideLevel) {
        // A retry of the guided level: it is dealt from its own fixed values again.
        LoadGuideLevel();
        return;
    }
    if (id < 0 || id > PlayerDataModule::MaxLevel) {
        const std::int32_t playable = std::clamp(id, 0, PlayerDataModule::MaxLevel);
        kLog.Error("level {} cannot be played; level {} loads instead", id, playable);
        id = playable;
    }

    // Read and checked before anything changes: a level that cannot be played leaves the screen,
    // the snapshot and the player's progress as they were.
    std::string problem;
    std::optional<GameLevel> read = ReadPlayableLevel(id, problem);
    if (!read) {
        kLog.Error("level {} not loaded: {}", id, problem);
        OfferNextLevel(id);
        return;
    }

    // From here PropsUsable accepts the prop buttons. The state changes only now, so a level that
    // failed the checks leaves the old state in place.
    m_CurState = GameState::Start;
    LevelID = id;

    SetActive(BalanceObj, player.ShowBalance() || player.ShowNewBalance());
    SetActive(TipsBtn, true);
    SetActive(ShopBtn, true);
    SetActive(MenuBtn, true);
    SetActive(TitleText, true);
    SetActive(BottomTools, true);
    SetActive(TurnTableBtn, RemoteSettingProvider::TurnTableState());
    SetActive(GuideBg, false);
    SetActive(GuideHand, false);
    // The guided level's texts end with it; left up they would sit over the next level's board.
    SetActive(GuideText1, false);
    SetActive(GuideText2, false);
    ShowOwedBalanceThumbnail();

    // Set before the snapshot is asked for: GetLevelHistory returns nothing for a replayed level,
    // and SaveLevelHistory writes nothing for one.
    IsOldLevel = LevelID < player.CurrentLevel();
    // A copy, because AlterLevel may change the number of values and the star thresholds while
    // `read` keeps the originals to fall back on.
    Level = *read;
    AlterLevel();
    // ReadPlayableLevel tested the pool at the level's own number of values. A lowered number
    // needs its own test; if it has no fitting pool, the number and the thresholds go back
    // together, since they are worked out from each other.
    if (Level.difficult != read->difficult) {
        const auto pool = CardController::ResolveLevel(Level.cardCount, Level.difficult, 0, /*quiet=*/true);
        if (!pool || pool->size() != Level.PositionCount()) {
            kLog.Error("level {} has no value pool at {} values; it is built at its own {}", LevelID,
                       Level.difficult, read->difficult);
            Level.difficult = read->difficult;
            Level.starScore = read->starScore;
        }
    }

    // The old bar animation is stopped before the scores are reset, otherwise it would go on
    // drawing over the new level's bar.
    StopSliderAni();
    HistoryQueue.clear();
    StarCount = 0;
    Score = 0;
    SliderSourceScore = 0;
    // The tray starts every load without chained merges.
    m_ShownCombo = -1;
    // The -1 set just above differs from 0, so this call is not skipped as a repeat and really
    // hides the label. It also rules out the pop.
    ShowCombo(0);
    if (LocalizationText* title = TitleText.Get()) title->SetKey({LevelID + 1});
    RefreshBackPropCount(player.BackPropCount());
    RefreshTipPropCount(player.TipPropCount());
    RefreshShufflePropCount(player.ShufflePropCount());

    // Three thresholds are needed for the stars, and the last one must be positive because the
    // bar's fill is divided by it. When this is false, UpdateScore still shows score and combo but
    // leaves bar and stars alone.
    m_LevelLoaded = Level.starScore.size() >= 3 && Level.starScore.back() > 0;
    if (!m_LevelLoaded)
        kLog.Error("level {} has {} star thresholds ending at {}; its progress bar stays empty", LevelID,
                   Level.starScore.size(), Level.starScore.empty() ? 0 : Level.starScore.back());
    // Empties the bar and hides the filled stars, so it has to come before the snapshot's fill and
    // stars are shown.
    InitStar(Level);

    CardController* board = CardController::Instance();
    MergeController* tray = MergeController::Instance();
    std::optional<LevelHistoryData> data = GetLevelHistory();
    if (data && data->Level == LevelID) {
        // Checked against the level after AlterLevel, so the snapshot has to fit the number of
        // values that is really being played.
        if (std::string damage = data->Validate(Level); !damage.empty()) {
            kLog.Error("snapshot of level {} dropped ({}); the level starts fresh", LevelID, damage);
            DropLevelHistory();
            data.reset();
        }
    } else {
        // A snapshot of another level is set aside for this load only; the stored text stays where
        // it is.
        data.reset();
    }
    if (data) {
        // Both scores start from the saved one, so the bar stands at its place at once and does
        // not climb there from zero. A score of 4500 with a full bar at 9000 gives a fill of 0.5.
        Score = data->Score;
        SliderSourceScore = data->Score;
        if (Image* fill = SliderImage.Get(); fill && m_LevelLoaded)
            fill->SetFillAmount(static_cast<float>(static_cast<double>(SliderSourceScore) /
                                                   static_cast<double>(Level.starScore.back())));
        StarCount = StarsFor(Score);
        ShowStarImages(StarCount);
        if (board) board->OnRecover(*data, Level);
        if (tray) tray->OnRecover(*data, Level);
    } else {
        if (board) board->OnLoad(Level);
        if (tray) tray->OnLoad(Level);
    }
    if (Text* score = ScoreText.Get()) score->SetText(std::to_string(Score));

    Send(AnalyticsEvents::LoadLevel, std::to_string(LevelID));
    if (AdsWrapper* ads = AdsWrapper::Instance()) ads->RequestInterstitial();

    // The tips window opens by itself on the first level only, and not when that level is
    // replayed.
    if (LevelID == 0 && !IsOldLevel)
        TimeManager::Instance().WaitForAction(kTipsDelay, [] { OpenWindow(UIPath::TipsPanel); });
}

void GameController::Retry(std::int32_t level) {
    // Must come before Load, which would otherwise restore the board the player wants to leave.
    DropLevelHistory();
    // The restart belongs to the level played again: after a win the session has already moved
    // on to the next one, so its own number would count the replay on a level never played.
    PlayerDataModule::Instance().SaveRetryCount(level == LoadCurrentLevel ? LevelID : level);
    Load(level);
}

// Sets up the guided level in place of Load. It reads no snapshot and makes no difficulty
// adjustment. The state stays Ready, so PropsUsable refuses the props for the whole level.
void GameController::LoadGuideLevel() {
    m_CurState = GameState::Ready;
    LevelID = GuideLevel;
    IsOldLevel = false;
    StopSliderAni();
    HistoryQueue.clear();
    // A retry after a loss starts the hints from the first tile again.
    count = 0;
    // The endless pulse and the hand's flight are stopped before the hand is put back, or they
    // would go on moving it. The scale is reset as well, since a pulse cut short leaves it between
    // 1 and 1.2.
    if (sequence) sequence->Kill();
    sequence.reset();
    if (m_HandMove) m_HandMove->Kill();
    m_HandMove.reset();
    if (Node* hand = GuideHand.Get()) {
        Tweens::Kill(hand);
        hand->SetWorldPosition(HandPostion);
        hand->localScale = Vec3::One();
    }
    // RefreshGuide may have faded this text out or still be fading it, so the fade is stopped and
    // the text made fully visible again.
    if (CanvasGroup* first = GuideText1.Get()) {
        Tweens::Kill(first->GetNode());
        first->SetAlpha(1);
    }
    SetActive(MenuBtn, false);
    SetActive(TitleText, false);
    SetActive(TipsBtn, false);
    SetActive(TurnTableBtn, false);
    SetActive(GuideText2, false);
    SetActive(GuideHand, false);
    SetActive(BottomTools, false);
    SetActive(GuideBg, true);
    SetActive(GuideText1, true);

    const auto text = Resources::Current().LoadText("Levels/Level-1");
    // A missing resource is turned into a failed result, so it shares one error path with text
    // that cannot be parsed.
    GameLevelResult read = text ? GameLevel::FromJson(*text) : GameLevelResult{std::nullopt, "no resource"};
    if (!read) {
        kLog.Error("guided level not loaded: {}", read.Error);
        return;
    }
    Level = std::move(*read.Level);
    StarCount = 0;
    Score = 0;
    SliderSourceScore = 0;
    m_ShownCombo = -1;
    ShowCombo(0);
    m_LevelLoaded = Level.starScore.size() >= 3 && Level.starScore.back() > 0;
    // The board and the tray get the level after score, stars and combo have been reset.
    if (CardController* board = CardController::Instance()) board->OnGuide(Level);
    if (MergeController* tray = MergeController::Instance()) tray->OnGuide(Level);
    InitStar(Level);
    Send(AnalyticsEvents::GuideStep1);
}

// --- stars and score ------------------------------------------------------------------------------

void GameController::InitStar(const GameLevel& level) {
    // The bar is emptied even when the thresholds are unusable and no marker can be placed.
    if (Image* fill = SliderImage.Get()) fill->SetFillAmount(0);
    const auto& s = level.starScore;
    if (s.empty() || s.back() <= 0) return;
    const double last = s.back();
    for (std::size_t i = 0; i < StarList.size() && i < s.size(); ++i) {
        // The markers are anchored at the bar's left end, middle and right end.
        const double anchor = i == 0 ? 0.0 : i == 1 ? SliderLength / 2.0 : SliderLength;
        // Gives the score's place along the bar, less the place of the marker's anchor. On a bar
        // 500 long that is full at 10000, thresholds of 2000, 5000 and 8000 give 100 - 0 = 100,
        // 250 - 250 = 0 and 400 - 500 = -100.
        const auto x = static_cast<float>(static_cast<double>(s[i]) * SliderLength / last - anchor);
        Image* star = StarList[i].Get();
        if (!star) continue;
        const float y = star->GetNode()->anchoredPosition.y;
        star->GetNode()->anchoredPosition = {x, y};
        // The filled star starts hidden with its empty outline shown at the same spot; reaching
        // the threshold shows the filled one.
        SetActive(star->GetNode(), false);
        if (i < EmptyStarList.size())
            if (Image* empty = EmptyStarList[i].Get()) {
                empty->GetNode()->anchoredPosition = {x, y};
                SetActive(empty->GetNode(), true);
            }
    }
}

// Searches from the highest star down and looks at the first three thresholds at most; a fourth is
// the full bar and gives no star. With 2000, 5000 and 8000, a score of 5200 fails the third,
// passes the second and returns 2.
std::int32_t GameController::StarsFor(std::int32_t score) const {
    const auto& s = Level.starScore;
    for (std::size_t i = std::min<std::size_t>(s.size(), 3); i-- > 0;)
        if (score >= s[i]) return static_cast<std::int32_t>(i) + 1;
    return 0;
}

// Shows every filled star up to the count, as a restored score needs. SliderAni shows just the
// star it has reached.
void GameController::ShowStarImages(std::int32_t stars) {
    for (std::int32_t i = 0; i < stars && static_cast<std::size_t>(i) < StarList.size(); ++i)
        SetActive(StarList[static_cast<std::size_t>(i)], true);
}

void GameController::ShowCombo(std::int32_t combo) {
    if (combo == m_ShownCombo) return;
    // A label shown for the first time after a load does not pop, because the count before it is
    // negative.
    const bool grew = combo > m_ShownCombo && m_ShownCombo >= 0;
    m_ShownCombo = combo;
    LocalizationText* label = ComboText.Get();
    if (!label) return;
    // The label's own place node carries it, so hiding it hides the whole label.
    Node* place = label->GetNode()->Parent();
    if (!place) return;
    ExtensionMethod::SafeSetActive(place, combo > 0);
    if (combo <= 0) return;
    label->SetKey({combo});
    if (!grew) return;
    // A short pop each time the chain count grows.
    Tweens::Kill(place);
    place->localScale = Vec3::One();
    const NodeRef popped(place);
    Tweens::Scale(place, kComboPopScale, kComboPopTime * 0.4f)->OnComplete([popped] {
        if (Node* node = popped.Get()) Tweens::Scale(node, 1.0f, kComboPopTime * 0.6f);
    });
}

// Adds the points, shows score and combo, then restarts the bar's climb. The stars are worked out
// from the score itself and not from the bar, so a win during the animation counts the right
// number.
void GameController::UpdateScore(std::int32_t AddSocre, std::int32_t Combo) {
    // Saturating: a score that wrapped round would show a loss of points.
    const std::int64_t sum = static_cast<std::int64_t>(Score) + AddSocre;
    // The sum is taken in 64 bits first: 2147483000 + 1000 becomes 2147483647 and does not turn
    // negative. A sum below zero becomes 0.
    Score = sum > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
            : sum < 0                                      ? 0
                                                           : static_cast<std::int32_t>(sum);
    // The score alone, as players read it; the chained merges have a label of their own.
    if (Text* text = ScoreText.Get()) text->SetText(std::to_string(Score));
    ShowCombo(Combo);
    if (!m_LevelLoaded) return;

    // Only one climb runs at a time. SliderSourceScore is kept, so the new one goes on from where
    // the bar stands.
    StopSliderAni();
    m_SliderAni = StartCoroutine(SliderAni(Level.starScore.back()));
    if (const std::int32_t stars = StarsFor(Score); stars > 0) StarCount = stars;
}

// Moves the bar a step per frame towards the score, which is read again each frame. `Max` is the
// score of a full bar. For 10000 the step is 80 points; for 100 the product 0.8 truncates to 0 and
// is raised to 1.
Routine GameController::SliderAni(std::int32_t Max) {
    // 0.8 % of the bar per frame; at least a point, or a short bar would never move.
    const std::int32_t speed = std::max(static_cast<std::int32_t>(static_cast<float>(Max) * 0.008f), 1);
    for (;;) {
        if (SliderSourceScore > Score || SliderSourceScore > Max) co_return;
        // The step is capped at Score, so the bar does not run past it. The sum is taken in 64
        // bits to keep a score near the int32 limit from overflowing.
        SliderSourceScore = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(SliderSourceScore) + speed, Score));
        if (Image* fill = SliderImage.Get())
            fill->SetFillAmount(
                static_cast<float>(static_cast<double>(SliderSourceScore) / static_cast<double>(Max)));
        const auto stars = static_cast<std::size_t>(StarsFor(SliderSourceScore));
        // The star belongs to the score the bar has reached, so it lights up as the bar arrives at
        // its marker.
        if (stars > 0 && stars <= StarList.size()) SetActive(StarList[stars - 1], true);
        co_await WaitForEndOfFrame();
    }
}

void GameController::StopSliderAni() {
    if (m_SliderAni.IsRunning()) StopCoroutine(m_SliderAni);
    m_SliderAni = RoutineHandle();
}

// --- the end of a level ---------------------------------------------------------------------------

void GameController::GameOver(bool IsSuccess) {
    if (m_CurState == GameState::GameOver) {
        kLog.Debug("GameOver({}) ignored: level {} has already ended", IsSuccess, LevelID);
        return;
    }
    m_CurState = GameState::GameOver;
    SetActive(GuideBg, false);
    std::int32_t AddStarNum = 0;
    kLog.Debug("level {} {} with score {}", LevelID, IsSuccess ? "won" : "lost", Score);

    PlayerDataModule& player = PlayerDataModule::Instance();
    if (IsSuccess) {
        // Read before the win moves the player on. Levels count from 0, so 9 is the tenth level
        // and 29 the thirtieth.
        const int current = player.CurrentLevel();
        if (current == 9) Send(AnalyticsEvents::PassLevel10);
        if (current == 29) Send(AnalyticsEvents::PassLevel30);
        if (player.Balance().IsZero() && player.ShowNewBalance() && !GameManager::GuideRunning())
            OpenWindow(UIPath::CashRewardPanel, {true});
        // Only the improvement counts: 3 stars after an earlier 2 add 1, and 1 star after an
        // earlier 3 adds 0. The old record has to be read before SaveLevelData below stores the
        // new result.
        if (const LevelData* record = player.GetLevelData(LevelID))
            AddStarNum = std::max<std::int32_t>(StarCount - record->Star, 0);
        else
            AddStarNum = StarCount;
        // The whole win goes into one write first; each write after it can be made again.
        LevelWinRecord win;
        // Coins, gift stars and balance are noted as they stand before the payout.
        // FinishPendingWin compares them with the values it finds to tell whether each part was
        // paid.
        win.Level = LevelID;
        win.Star = StarCount;
        win.Score = Score;
        win.IsOldLevel = IsOldLevel;
        win.AddStarNum = AddStarNum;
        win.Money = player.Money();
        win.CurStarNum = player.CurStarNum();
        win.Balance = player.Balance().ToString();
        // Written before the first change to the player's data. If the game stops at a later step,
        // the record is still there to complete the win from.
        PlayerPrefsUtil::SetString(PendingWinStr, win.ToJson());
        player.SaveLevelData(LevelID, StarCount, Score);
        // Moved on only after the record and the result were stored under the played level's
        // number. The panel and a later Retry therefore see the next level in LevelID after a win.
        ++LevelID;
        if (!IsOldLevel) player.SetCurrentLevel(LevelID);
    }

    // The timer gets copies, because a load within the 0.2 s would change the members it needs.
    const ComponentRef<pv::CompletePanel> panel = CompletePanel;
    const ComponentRef<GameController> self(this);
    const bool old = IsOldLevel;
    const std::int32_t levelId = LevelID;
    const std::int32_t stars = StarCount;
    TimeManager::Instance().WaitForAction(kCompleteDelay,
                                          [panel, self, old, AddStarNum, IsSuccess, levelId, stars] {
                                              if (GameController* game = self.Get())
                                                  game->KeepBalanceThumbnailForLater();
                                              if (pv::CompletePanel* p = panel.Get())
                                                  p->Complete(old, AddStarNum, IsSuccess, levelId, stars);
                                          });

    if (CardController* board = CardController::Instance()) board->OnGameOver(IsSuccess);
    if (MergeController* tray = MergeController::Instance()) tray->OnGameOver(IsSuccess);
    // The ended board must not come back: the next load of this level starts fresh.
    DropLevelHistory();
}

void GameController::WinRewarded() {
    PlayerPrefsUtil::SetString(PendingWinStr, "");
}

// Completes a win whose record was not closed. Called before the current level is read, by Start
// and by Load; without a record it does nothing.
void GameController::FinishPendingWin() {
    const std::string text = PlayerPrefsUtil::GetString(PendingWinStr);
    if (text.empty()) return;
    const std::optional<LevelWinRecord> win = LevelWinRecord::FromJson(text);
    if (!win) {
        // A record that cannot be read is closed at once, or it would be reported again at each
        // load.
        kLog.Error("pending win dropped: the stored record is damaged");
        WinRewarded();
        return;
    }
    PlayerDataModule& player = PlayerDataModule::Instance();
    // Each step is skipped when it was already stored: results only go up, the level only moves
    // forward, and coins and gift stars are paid only while they still stand where the win found
    // them.
    player.SaveLevelData(win->Level, win->Star, win->Score);
    // A win on the last level leaves the player there, since the next index is clamped to
    // MaxLevel.
    const std::int32_t next = std::clamp(win->Level + 1, 0, PlayerDataModule::MaxLevel);
    if (!win->IsOldLevel && player.CurrentLevel() < next) player.SetCurrentLevel(next);
    DropLevelHistory();
    // Any difference in coins counts as paid. If the win was recorded at 500 coins, a purse still
    // at 500 is paid now and one at 560 is left alone. A replayed level earns none here.
    const bool paid = win->IsOldLevel || player.Money() != win->Money;
    if (!paid)
        player.UpdateMoney(
            Random::Shared().Range(pv::CompletePanel::MinCoins, pv::CompletePanel::MaxCoinsExclusive));
    // The cash bonus of a new level, in the per-merge cash mode; the guided level earns none.
    const std::optional<Decimal> balanceBefore =
        win->Balance.empty() ? std::nullopt : Decimal::Parse(win->Balance);
    // Treated as paid when the stored balance is absent or cannot be parsed: without the old
    // amount there is nothing to compare with, and paying twice is the risk to avoid.
    const bool cashed = win->IsOldLevel || win->Level < 0 || !player.ShowBalance() || !balanceBefore ||
                        player.Balance() != *balanceBefore;
    if (!cashed) {
        const Decimal bonus = pv::CompletePanel::RewardBalance();
        if (bonus > Decimal()) UpdateBalance(bonus);
    }
    // The same test for the gift stars. A win that added no stars has nothing left to count.
    const bool counted = win->AddStarNum <= 0 || player.CurStarNum() != win->CurStarNum;
    if (!counted) {
        // A full slider opens the gift and starts again from none; the gift waits for the player.
        const std::int64_t stars = std::int64_t{win->CurStarNum} + win->AddStarNum;
        // The slider does not carry a remainder over. With a full slider of 10, a count of 8 plus
        // 3 new stars opens the gift and leaves 0, not 1.
        const bool gift = stars >= pv::CompletePanel::MaxSliderNum;
        // The gift is recorded before the count is reset, so a stop between the two steps cannot
        // lose it.
        if (gift) pv::CompletePanel::RecordStarGift(win->Level, win->Star);
        player.SetCurStarNum(gift ? 0 : static_cast<int>(stars));
    }
    // Closed last. A stop before this line leaves the record in place, and the next run goes
    // through the steps again.
    WinRewarded();
    kLog.Debug("level {} was won before the game stopped; finished: result, next level{}{}{}", win->Level,
               paid ? "" : ", coins", cashed ? "" : ", cash bonus", counted ? "" : ", gift stars");
}

// Shows an ad if the remote settings allow one at the player's current level. That test comes
// first, so finished levels are not counted while ads are switched off.
void GameController::ShowInterstitialAd(AdPlacement::Interstitital placement) {
    if (!RemoteSettingProvider::IsInterstitialVisible(PlayerDataModule::Instance().CurrentLevel())) return;
    if (placement == AdPlacement::Interstitital::Level_Complete) {
        // Only finished levels are counted; other placements go straight to the ad. With a step of
        // 3, the first two finished levels return here and the third shows an ad and starts the
        // count again.
        ++AdStep;
        if (AdStep < RemoteSettingProvider::InterstitialStep()) return;
        AdStep = 0;
    }
    if (AdsWrapper* ads = AdsWrapper::Instance()) ads->ShowInter(AdPlacement::Name(placement), nullptr);
}

// --- undo history, revive and snapshot ------------------------------------------------------------

void GameController::SaveMergeHistory(HistoryData Data) {
    // The newest move sits at the back. The undo button takes one from there, and Retrieve up to
    // three.
    HistoryQueue.push_back(std::move(Data));
}

// Revives a lost level by handing the last moves back to the tray, newest first. With two moves in
// the history both are returned; with none nothing changes, and the level stays over.
void GameController::Retrieve() {
    std::vector<HistoryData> revive;
    while (revive.size() < 3 && !HistoryQueue.empty()) {
        revive.push_back(std::move(HistoryQueue.back()));
        HistoryQueue.pop_back();
    }
    if (revive.empty()) return;
    // Leaving GameOver lets the props work again and lets a later GameOver call take effect.
    m_CurState = GameState::Start;
    ShowOwedBalanceThumbnail();
    if (MergeController* tray = MergeController::Instance()) tray->Retrieve(revive);
}

// The board and the tray each add their part to one record, which is then stored as a single text.
// Replayed levels are left out, so they cannot overwrite the snapshot of the level in progress.
void GameController::SaveLevelHistory() {
    if (IsOldLevel) return;
    LevelHistoryData data;
    data.Score = Score;
    data.Level = LevelID;
    if (const CardController* board = CardController::Instance()) board->OnSaveLevelHistory(data);
    if (const MergeController* tray = MergeController::Instance()) tray->OnSaveLevelHistory(data);
    PlayerPrefsUtil::SetString(LevelHistoryStr, data.ToJson());
}

// Reads the stored snapshot without checking which level it belongs to; Load does that. It relies
// on IsOldLevel, so Load sets that first.
std::optional<LevelHistoryData> GameController::GetLevelHistory() {
    if (IsOldLevel) return std::nullopt;
    const std::string text = PlayerPrefsUtil::GetString(LevelHistoryStr);
    if (text.empty()) return std::nullopt;
    LevelHistoryResult read = LevelHistoryData::FromJson(text);
    if (!read) {
        kLog.Error("snapshot dropped ({}); the level starts fresh", read.Error);
        DropLevelHistory();
        return std::nullopt;
    }
    return std::move(read.Data);
}

void GameController::DropLevelHistory() {
    PlayerPrefsUtil::SetString(LevelHistoryStr, "");
}

// --- the guided first level -----------------------------------------------------------------------

void GameController::RefreshGuide(bool isText) {
    if (!GameManager::GuideRunning()) return;
    const ComponentRef<GameController> self(this);
    if (isText) {
        CanvasGroup* second = GuideText2.Get();
        // The second text being visible means the swap has already begun, so a repeated call does
        // not start it again.
        if (!second || second->GetNode()->ActiveSelf()) return;
        second->SetAlpha(0);
        SetActive(second->GetNode(), true);
        const ComponentRef<CanvasGroup> first = GuideText1;
        // The steps run one after another: 0.3 s fading out, a 0.2 s gap, 0.3 s fading in and a
        // 0.5 s hold. The hand therefore appears about 1.3 s after the swap begins.
        auto show = Tweens::Sequence();
        if (CanvasGroup* f = first.Get()) show->Append(Tweens::Fade(f, 0.0f, kGuideFadeTime));
        show->AppendCallback([first] { SetActive(first, false); })
            .AppendInterval(kGuideTextGap)
            .Append(Tweens::Fade(second, 1.0f, kGuideFadeTime))
            .AppendInterval(kGuideTextHold)
            .AppendCallback([self] {
                if (GameController* game = self.Get()) game->RefreshGuide(false);
            });
        Send(AnalyticsEvents::GuideStep2);
        return;
    }

    const CardController* board = CardController::Instance();
    Card* last = board ? board->GetLastCard() : nullptr;
    Node* hand = GuideHand.Get();
    // No tile left means the guide is finished: the endless pulse is stopped before the hand is
    // hidden.
    if (!last) {
        if (sequence) sequence->Kill();
        sequence.reset();
        SetActive(hand, false);
        Send(AnalyticsEvents::GuideEnd);
        return;
    }
    if (hand) {
        SetActive(hand, true);
        // The hand may still be flying to the previous tile. That flight is stopped so two moves
        // do not pull at it together.
        if (m_HandMove) m_HandMove->Kill();
        m_HandMove = Tweens::Move(hand, last->GetNode()->WorldPosition(), kHandMoveTime);
        // The pulse is built once and runs on while the hand moves from tile to tile. One round
        // takes 1.5 s: 0.5 s of waiting, 0.5 s growing and 0.5 s shrinking.
        if (!sequence || !sequence->IsActive()) {
            sequence = Tweens::Sequence();
            sequence->AppendInterval(kHandPulseWait)
                .Append(Tweens::Scale(hand, kHandPulseScale, kHandPulseTime))
                .Append(Tweens::Scale(hand, 1.0f, kHandPulseTime))
                .SetLoops(-1);
        }
    }
    Node* backdrop = GuideBg.Get();
    // `count` is the number of hints given before this one. At 0 and 1 the hand goes to a tile; at
    // 2 its tweens are stopped, and it is put back in its resting place and hidden.
    if (count == kGuideHandMoves) {
        if (sequence) sequence->Kill(true);
        sequence.reset();
        if (hand) {
            Tweens::Kill(hand);
            m_HandMove.reset();
            hand->SetWorldPosition(HandPostion);
            SetActive(hand, false);
        }
        // The backdrop moves up one place among its siblings for the third hint. The earlier hints
        // keep it first, beneath the rest.
        if (backdrop) backdrop->SetSiblingIndex(1);
    } else if (backdrop) {
        backdrop->SetSiblingIndex(0);
    }
    ++count;
}

// --- buttons --------------------------------------------------------------------------------------

bool GameController::PropsUsable() const {
    if (m_CurState != GameState::Start) return false;
    const CardController* board = CardController::Instance();
    return !(board && board->IsPointCardDown);
}

void GameController::OnBackPropBtnClick() {
    if (!PropsUsable()) return;
    PlayerDataModule& player = PlayerDataModule::Instance();
    if (player.BackPropCount() <= 0) {
        OpenWindow(UIPath::ShopPanel, {RewardIcon::Back});
        return;
    }
    // With no move to undo the click does nothing and costs nothing.
    if (HistoryQueue.empty()) return;
    const HistoryData record = std::move(HistoryQueue.back());
    HistoryQueue.pop_back();
    MergeController* tray = MergeController::Instance();
    // The prop is paid for only when the tray reports that the undo was done. The event below
    // counts the click either way.
    if (tray && tray->UseBackProp(record)) player.SetBackPropCount(player.BackPropCount() - 1);
    Send(AnalyticsEvents::PropRecallClick, std::to_string(LevelID));
}

void GameController::OnShufflePropBtnClick() {
    if (!PropsUsable()) return;
    PlayerDataModule& player = PlayerDataModule::Instance();
    if (player.ShufflePropCount() <= 0) {
        OpenWindow(UIPath::ShopPanel, {RewardIcon::Shuffle});
        return;
    }
    CardController* board = CardController::Instance();
    // Charged only when the board accepts the shuffle.
    if (board && board->UseShuffleProp()) player.SetShufflePropCount(player.ShufflePropCount() - 1);
    Send(AnalyticsEvents::PropShuffleClick, std::to_string(LevelID));
}

void GameController::OnTipPropBtnClick() {
    if (!PropsUsable()) return;
    PlayerDataModule& player = PlayerDataModule::Instance();
    if (player.TipPropCount() <= 0) {
        OpenWindow(UIPath::ShopPanel, {RewardIcon::Tip});
        return;
    }
    const MergeController* tray = MergeController::Instance();
    const std::vector<std::int32_t> values =
        tray ? tray->GetTipPropCardValueList() : std::vector<std::int32_t>{};
    // No value to suggest ends the click here, with neither a charge nor an event.
    if (values.empty()) return;
    CardController* board = CardController::Instance();
    // The tray's values are tried in their given order. The first one the board accepts costs one
    // prop and ends the search; if it accepts none, the prop is kept.
    for (std::int32_t value : values)
        if (board && board->UseTipProp(value)) {
            player.SetTipPropCount(player.TipPropCount() - 1);
            break;
        }
    Send(AnalyticsEvents::PropHintClick, std::to_string(LevelID));
}

void GameController::OnMenuBtnClick() {
    OpenWindow(UIPath::SettingPanel);
    Send(AnalyticsEvents::MenuButtonClick);
}

void GameController::OnShopBtnClick() {
    OpenWindow(UIPath::ShopPanel);
    Send(AnalyticsEvents::ShopButtonClick);
}

void GameController::OnTipsBtnClick() {
    OpenWindow(UIPath::TipsPanel);
    Send(AnalyticsEvents::TipButtonClick);
}

// --- change handlers ------------------------------------------------------------------------------

void GameController::RefreshPropCount(Text* text, Node* mark, int Count) {
    const bool none = Count <= 0;
    if (text) text->SetText(none ? std::string() : std::to_string(Count));
    SetActive(mark, none);
}

void GameController::RefreshBackPropCount(int Count) {
    RefreshPropCount(BackPropCountText.Get(), BackPropMark.Get(), Count);
}

void GameController::RefreshTipPropCount(int Count) {
    RefreshPropCount(TipPropCountText.Get(), TipPropMark.Get(), Count);
}

void GameController::RefreshShufflePropCount(int Count) {
    RefreshPropCount(ShufflePropCountText.Get(), ShufflePropMark.Get(), Count);
}

void GameController::RefreshBackgroundThemeChange(int Count) {
    DataManager* data = DataManager::Instance();
    // Without a catalogue or a background image there is nothing to load or to show it on.
    if (!data || !BackgroundImage.Get()) return;
    // Decoded off the main thread (the loading screen has the player's one ready): the screen keeps
    // the background it shows until the new one is in, and without that picture for good.
    data->LoadBackgroundAsync(
        Count, [target = BackgroundImage, Count](std::shared_ptr<const Sprite> picture) {
            // The picture may arrive after the screen is gone, so the image is looked up through
            // its reference only now.
            Image* background = target.Get();
            // A later pick that came in first stays.
            if (!picture || !background || PlayerDataModule::Instance().BackgroundTheme() != Count) return;
            background->SetSprite(std::move(picture));
            // The plain backdrop colour is only for a screen without a picture: it must not tint one.
            background->SetColor(Color::White());
        });
}

void GameController::RefreshMoney(int Count) {
    if (Text* coins = CoinCountText.Get()) coins->SetText(std::to_string(Count));
}

// --- difficulty adjustment ------------------------------------------------------------------------

namespace {

// Ties a remote level number to the failure rate allowed there and the event to send. The numbers
// are kept as function pointers, so they are read at each load and not fixed when the table is
// built.
struct Checkpoint {
    int (*levelUp)();
    float (*failRate)();
    AnalyticsEvents event;
    int step; // the Up number in the log texts
};

} // namespace

// Holds back the rise in difficulty for players who fail often. A stored delay shifts three
// checkpoints to later levels; until the last shifted one is reached, the level gets fewer values
// and matching star thresholds. Works on `Level`, which Load has just filled.
void GameController::AlterLevel() {
    const std::int32_t id = Level.id;
    const std::int32_t D = PlayerPrefsUtil::GetInt(GameDefine::LevelDelayCount, 0);
    const int delayStep = RemoteSettingProvider::LevelUpDelayStep();
    // `D` stays the delay stored before this load and is used for the checks and events; `delay`
    // is what the lower part works with.
    std::int32_t delay = D;

    static constexpr Checkpoint kCheckpoints[] = {
        {&RemoteSettingProvider::LevelUp5, &RemoteSettingProvider::FailRate4, AnalyticsEvents::UserLevel4, 5},
        {&RemoteSettingProvider::LevelUp6, &RemoteSettingProvider::FailRate5, AnalyticsEvents::UserLevel5, 6},
        {&RemoteSettingProvider::LevelUp7, &RemoteSettingProvider::FailRate6, AnalyticsEvents::UserLevel6, 7},
    };
    for (const Checkpoint& checkpoint : kCheckpoints) {
        // With checkpoints at 100, 200 and 300 and a delay of 5, the levels tested are 105, 205
        // and 305. The sum is taken in 64 bits so a large stored delay cannot overflow.
        if (static_cast<std::int64_t>(D) + checkpoint.levelUp() != id) continue;
        kLog.Debug("Alter Level Up {}", checkpoint.step);
        const float r = PlayerDataModule::Instance().FailRate(id);
        if (r > checkpoint.failRate()) {
            kLog.Debug("Alter Level Up {} Delay {}", checkpoint.step, r);
            // Failing too often adds one step to the delay. From 0 with a step of 5 the checkpoint
            // at 100 moves to 105, and level 100, now below it, is played with 4 values.
            delay = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                static_cast<std::int64_t>(D) + delayStep, 0, std::numeric_limits<std::int32_t>::max()));
            PlayerPrefsUtil::SetInt(GameDefine::LevelDelayCount, delay);
        } else {
            kLog.Debug("Alter Level Up {} Success {}", checkpoint.step, r);
            // The stored delay is cleared for later loads, while `delay` still holds the old one
            // for this level. Passing at 105 with a delay of 5 gives this level 5 values, and the
            // next load starts without a delay.
            PlayerPrefsUtil::SetInt(GameDefine::LevelDelayCount, 0);
            // A player who passes without a delay needs no adjustment, so the level keeps its own
            // number of values.
            if (D == 0) {
                Send(checkpoint.event, "Senior");
                return;
            }
            // One step of delay or less is reported as Middle and up to two as Junior; a longer
            // delay sends no event.
            if (D <= delayStep)
                Send(checkpoint.event, "Middle");
            else if (static_cast<std::int64_t>(D) <= 2 * static_cast<std::int64_t>(delayStep))
                Send(checkpoint.event, "Junior");
        }
        break;
    }

    if (delay <= 0) return;
    const std::int64_t d = delay;
    std::int32_t difficult = 0;
    // The shifted checkpoints split the levels into bands. With a delay of 5 and checkpoints at
    // 100, 200 and 300, levels below 105 get 4 values, 105 to 204 get 5 and 205 to 304 get 6. From
    // 305 on the delay is cleared and the level stays as it was.
    if (id < d + RemoteSettingProvider::LevelUp5()) {
        difficult = 4;
    } else if (id < d + RemoteSettingProvider::LevelUp6()) {
        difficult = 5;
    } else if (id >= d + RemoteSettingProvider::LevelUp7()) {
        PlayerPrefsUtil::SetInt(GameDefine::LevelDelayCount, 0);
        return;
    } else {
        difficult = 6;
    }
    kLog.Debug("{} Alter Level difficult down to {} ", id, difficult);
    Level.difficult = difficult;
    // Has to follow the line above, because the thresholds are worked out from the new number of
    // values.
    Level.starScore = GetStarScore();
}

// Returns four scores: one, two and three stars, then the full bar. For 60 tiles, 5 values and
// level 20 they are 28800, 49800, 67800 and 79800. The last is what Load and SliderAni divide by.
std::vector<std::int32_t> GameController::GetStarScore() const {
    const auto score = DifficultyRules::StarScore(Level.cardCount, Level.difficult, Level.id);
    return {score.begin(), score.end()};
}

} // namespace pv
