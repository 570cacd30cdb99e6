#pragma once
// One play of a level on the game screen. For now it keeps what the board and the tray report:
// the score, the undo records and the end of the level; the screen, the stars, the snapshot and
// the guide come with the level session itself.

#include "core/HistoryData.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace pv {

enum class GameState : std::int32_t {
    Ready = 0,    // screen started, no level yet (the guided level plays in this state)
    Start = 1,    // a level is being played
    GameOver = 2, // the level has ended
};

class GameController : public Component {
public:
    // The live instance, or null before one is made (and after it is gone).
    static GameController* Instance();

    GameState CurState() const { return m_CurState; }
    // The level on screen; -1 until one is loaded and for the guided level.
    std::int32_t LevelID = -1;
    std::int32_t Score = 0;
    // Undo records of this play, newest last.
    std::vector<HistoryData> HistoryQueue;

    // Adds to the score of this play; `Combo` is the tray's running count of chained merges.
    void UpdateScore(std::int32_t AddSocre, std::int32_t Combo);
    // Ends the level once: a second call for the same level (a loss right after the win that
    // emptied the board) is ignored.
    void GameOver(bool IsSuccess);
    void SaveMergeHistory(HistoryData Data);
    // Writes the snapshot of the unfinished level; called at the end of every tray chain.
    void SaveLevelHistory();
    // Moves the guided level's hints on; does nothing outside the guided level.
    void RefreshGuide(bool isText);

    void Awake() override;
    void OnDestroy() override;

private:
    static inline ComponentRef<GameController> s_instance;
    GameState m_CurState = GameState::Ready;
};

} // namespace pv
