#pragma once
// The result of one level as the player left it: best stars and score, failed attempts, restarts.
// One record per level played; the guided first level is kept under Key -1.

namespace pv {

struct LevelData {
    int Key = 0;
    int Star = 0;
    int Score = 0;
    int FailCount = 0;
    int RetryCount = 0;

    friend bool operator==(const LevelData&, const LevelData&) = default;
};

} // namespace pv
