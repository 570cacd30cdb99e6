#pragma once
// Makes the regular levels: mirrored, layered outlines on the half-tile grid that fit the portrait
// board, bigger and deeper as the level number grows. Each level's plan (tile count, layers,
// distinct values, outline, how often the bot should win) follows one curve from the first level
// to the fortieth. The bot of LevelSimulator plays every layout that fits the plan a hundred
// times, and one of those that come nearest the planned win rate is kept. The seed decides the
// details (proportions, the staggering tried first, the bot's deals, the pick among equals), so
// the same index and seed always give the same level.
//
//     auto made = LevelGenerator::Generate(5, 1);
//     if (made) std::cout << LevelGenerator::ToJson(*made.Level);

#include "core/GameLevel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pv::levels {

struct LevelPlan {
    int Index = 0;
    int Tiles = 0;      // the tile count aimed at; always one a value pool can be made for
    int Layers = 0;     // 2 for the first levels, up to 8
    int Difficult = 0;  // distinct values on a fresh board
    double WinRate = 0; // the share of games the level's bot should win
    std::string_view Shape;
};

class LevelGenerator {
public:
    // Tile centres stay within this many tiles of the board's origin, across and up: the stack
    // is at most 8 tiles wide and 9 tall, which fits the portrait board with a margin.
    static constexpr float kMaxX = 3.5f;
    static constexpr float kMaxY = 4.0f;
    static constexpr int kMinLayers = 2;
    static constexpr int kMaxLayers = 8;
    // The curve runs over these levels; later indexes keep the last level's size.
    static constexpr int kCurveLevels = 40;

    // The plan of level `index` (0 or more).
    static LevelPlan Plan(int index);

    // Level `index` with the details drawn from `seed`; an error instead when the index is
    // negative or no layout of the plan's size fits the board.
    static GameLevelResult Generate(int index, std::uint64_t seed);

    // The level as a file, one row of tiles a line, rows from the top of the board down.
    static std::string ToJson(const GameLevel& level);
};

} // namespace pv::levels
