#pragma once
// Makes the regular levels: layered outlines on the half-tile grid that fit the portrait board,
// mirrored or leaning to one side. Each level's plan (distinct values, outline, depth, how often
// the greedy bot should win and the window its win rate must land in) follows one designed
// curve: nearly every game won on the first ten levels, then a sawtooth (runs of 5 to 10 levels
// that end on a notably harder one, followed by an easier breather) falling to a steady band
// from level 83 on. Sizes run the same sawtooth (the hard level of a run the biggest, the breather
// the smallest) on a base that grows to level 100. The search halves the planned range of tile
// counts at each depth (any size when the planned ones cannot get as hard), the bot of
// LevelSimulator playing every layout, until one comes near the planned rate; fresh deals then
// confirm it lands in the window. Only tile counts with a value pool at the level's own number
// of values and at 4, 5 and 6 (what a postponed difficulty step may give it) are tried. The seed
// decides the details (proportions, staggerings, the bot's deals), so the same index and seed
// always give the same level.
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
    int Tiles = 0;    // the smallest tile count tried
    int MinTiles = 0; // the tile counts tried, where pools exist at every difficulty it may get
    int MaxTiles = 0;
    int Layers = 0;                        // 2 for the first levels, up to 8
    int Difficult = 0;                     // distinct values on a fresh board
    int Lean = 0;                          // half tiles each layer moves sideways; 0 for a mirrored stack
    double WinRate = 0;                    // the share of games the level's bot should win
    double MinWinRate = 0, MaxWinRate = 1; // the window a fresh set of deals must land in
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

    // The plan of level `index` (0 or more).
    static LevelPlan Plan(int index);

    // Level `index` with the details drawn from `seed`; an error instead when the index is
    // negative or no layout of the plan's size fits the board.
    static GameLevelResult Generate(int index, std::uint64_t seed);

    // The level as a file, one row of tiles a line, rows from the top of the board down.
    static std::string ToJson(const GameLevel& level);
};

} // namespace pv::levels
