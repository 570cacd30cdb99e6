#include "core/GameController.h"

#include "core/CardController.h"
#include "core/MergeController.h"
#include "engine/base/Log.h"

#include <limits>

namespace pv {
namespace {
constexpr Logger kLog{"GameController"};
} // namespace

GameController* GameController::Instance() {
    return s_instance.Get();
}

void GameController::Awake() {
    s_instance = this;
}

void GameController::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<GameController>();
}

void GameController::UpdateScore(std::int32_t AddSocre, std::int32_t Combo) {
    // Saturating: a score that wrapped round would show a loss of points.
    const std::int64_t sum = static_cast<std::int64_t>(Score) + AddSocre;
    Score = sum > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
            : sum < 0                                      ? 0
                                                           : static_cast<std::int32_t>(sum);
    kLog.Debug("score {} (+{}, combo {})", Score, AddSocre, Combo);
}

void GameController::GameOver(bool IsSuccess) {
    if (m_CurState == GameState::GameOver) {
        kLog.Debug("GameOver({}) ignored: level {} has already ended", IsSuccess, LevelID);
        return;
    }
    m_CurState = GameState::GameOver;
    kLog.Debug("level {} {} with score {}", LevelID, IsSuccess ? "won" : "lost", Score);
    // A win moves on to the next level.
    if (IsSuccess) ++LevelID;
    if (CardController* board = CardController::Instance()) board->OnGameOver(IsSuccess);
    if (MergeController* tray = MergeController::Instance()) tray->OnGameOver(IsSuccess);
}

void GameController::SaveMergeHistory(HistoryData Data) {
    HistoryQueue.push_back(std::move(Data));
}

void GameController::SaveLevelHistory() {
    // The snapshot is written by the level session together with its preference store.
}

void GameController::RefreshGuide(bool /*isText*/) {
    // The guide hand and texts belong to the game screen, which is not built yet.
}

} // namespace pv
