#pragma once
// Plays a level the way a careful but short-sighted player would, many times over, to tell the
// designer how hard a layout is before anyone plays it. It uses the game's own rules: the cover
// test of the board, the tray's insertion index, merges and combo scores, and the win and loss
// test. Nothing animates; every tap is played out to the end of its chain before the next one.
//
//     LevelSimulator sim(level);
//     const auto summary = sim.Run(200, 7);   // 200 seeded deals
//     fmt::print("{:.0f}% won\n", 100.0 * summary.WinRate());

#include "core/CoverMap.h"
#include "core/GameLevel.h"
#include "engine/base/Random.h"

#include <cstdint>
#include <vector>

namespace pv::levels {

class LevelSimulator {
public:
    // The tray holds this many tiles; a settled tray this full with tiles left on the board loses.
    static constexpr std::size_t kTraySlots = 7;
    // Points for a tile landing in the tray, before any merge it sets off.
    static constexpr std::int32_t kTakeScore = 30;

    // One tile of the level, in layer order (layer 0 first, each layer in file order).
    struct Tile {
        FloatVec2 Position;
        int Layer = 0;
    };

    // One whole play from a deal to a win or a loss.
    struct Game {
        bool Won = false;
        std::int32_t Score = 0;
        int Stars = 0;                  // 0 on a loss: a lost level earns nothing
        std::vector<int> Taken;         // tile indices in the order the bot took them
        std::vector<std::int32_t> Tray; // the tray when the game ended
    };

    struct Summary {
        int Games = 0;
        int Wins = 0;
        double MeanScore = 0;
        double MeanStars = 0; // over all games, a loss counting 0

        double WinRate() const { return Games ? static_cast<double>(Wins) / Games : 0.0; }
    };

    // How the bot picks among the open tiles: `Greedy` as above; `Random` takes any open tile, as
    // a player who never looks at the tray would, the yardstick that shows what the greedy play
    // is worth.
    enum class Bot { Greedy, Random };

    explicit LevelSimulator(const GameLevel& level);

    const std::vector<Tile>& Tiles() const { return m_tiles; }

    // Plays one game with `values[i]` on tile i. `values` must hold one value per tile.
    // `random` draws the Random bot's picks; the greedy bot needs none.
    Game Play(const std::vector<std::int32_t>& values, Bot bot = Bot::Greedy, Random* random = nullptr) const;

    // The board's own deal: its four entry directions are shuffled first, then the level's value
    // pool, so a game seeded like the simulator deals the same tiles. Empty when the level has
    // no pool.
    std::vector<std::int32_t> Deal(Random& random) const;

    // `games` seeded deals, each played once. No games when the level cannot be dealt. With
    // `winningScores`, the final score of every won game is added to it, in the order played.
    // The Random bot's picks come from the same seeded source, after each deal.
    Summary Run(int games, std::uint64_t seed, std::vector<std::int32_t>* winningScores = nullptr,
                Bot bot = Bot::Greedy) const;

    // One tile into a settled tray, played to the end of its chain: the points it brings (the
    // landing and every merge) and the tray left behind, sorted and without equal neighbours.
    static std::int32_t Take(std::vector<std::int32_t>& tray, std::int32_t value);

    // How many merges `value` sets off in a settled tray (sorted, no equal neighbours).
    static int CascadeLength(const std::vector<std::int32_t>& tray, std::int32_t value);

    // Stars a final score earns against the level's thresholds (entries 0, 1 and 2).
    static int Stars(const std::vector<std::int32_t>& starScore, std::int32_t score);

private:
    // What one game knows about the board: which tiles are gone and how many tiles still on the
    // board lie over each one.
    struct Board {
        std::vector<std::uint8_t> Taken;
        std::vector<int> CoveredBy;
    };

    // Indices of the tiles that are still on the board and have nothing on top of them.
    void OpenTiles(const Board& board, std::vector<int>& open) const;
    // How many tiles lose their last cover when tile `index` leaves the board.
    int Uncovers(int index, const Board& board) const;
    // The bot's choice among the open tiles.
    int Choose(const std::vector<int>& open, const std::vector<std::int32_t>& values,
               const std::vector<std::int32_t>& tray, const Board& board) const;

    GameLevel m_level;
    std::vector<Tile> m_tiles;
    // The level's value pool, worked out once: every deal shuffles a copy. Empty when the level
    // has none of its size.
    std::vector<std::int32_t> m_pool;
    // Per tile, the tiles of higher layers that overlap it, and those of lower layers it overlaps,
    // by the board's one cover rule.
    std::vector<std::vector<int>> m_above;
    std::vector<std::vector<int>> m_below;
};

} // namespace pv::levels
