#include "LevelSimulator.h"

#include "core/CardController.h"
#include "core/MergeRules.h"
#include "services/Util.h"

#include <algorithm>
#include <limits>

namespace pv::levels {

LevelSimulator::LevelSimulator(const GameLevel& level) : m_level(level) {
    CoverMap cover;
    std::vector<int> slots;
    for (std::size_t layer = 0; layer < level.layers.size(); ++layer) {
        for (const auto& position : level.layers[layer]) {
            Tile tile;
            tile.Position =
                FloatVec2(position.size() > 0 ? position[0] : 0.0f, position.size() > 1 ? position[1] : 0.0f);
            tile.Layer = static_cast<int>(layer);
            slots.push_back(cover.Slot(tile.Layer, tile.Position));
            m_tiles.push_back(tile);
        }
    }
    // Tiles by place; a damaged level may stack two on one place, and then both count.
    std::vector<std::vector<int>> onSlot(static_cast<std::size_t>(cover.Size()));
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        onSlot[static_cast<std::size_t>(slots[i])].push_back(static_cast<int>(i));
    if (auto pool = CardController::ResolveLevel(level.cardCount, level.difficult, 0);
        pool && pool->size() == m_tiles.size())
        m_pool = std::move(*pool);
    m_above.resize(m_tiles.size());
    m_below.resize(m_tiles.size());
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        for (int slot : cover.Above(slots[i]))
            for (int other : onSlot[static_cast<std::size_t>(slot)])
                m_above[i].push_back(other);
        for (int slot : cover.Below(slots[i]))
            for (int other : onSlot[static_cast<std::size_t>(slot)])
                m_below[i].push_back(other);
    }
}

std::int32_t LevelSimulator::Take(std::vector<std::int32_t>& tray, std::int32_t value) {
    tray.insert(tray.begin() + MergeRules::InsertIndex(tray, value), value);
    std::int64_t points = kTakeScore;
    // The tray's chain, as it runs after the tile lands: the first equal pair from the left merges,
    // the search starts over, and a pair no higher than the last chained one starts a new chain.
    std::int32_t combo = 0;
    std::int32_t lastComboValue = 0;
    for (int i = MergeRules::MergeIndex(tray); i > 0; i = MergeRules::MergeIndex(tray)) {
        const std::int32_t v = tray[static_cast<std::size_t>(i)];
        tray[static_cast<std::size_t>(i) - 1] += 1;
        tray.erase(tray.begin() + i);
        if (MergeRules::BreaksChain(lastComboValue, v)) {
            combo = 0;
            lastComboValue = 0;
        }
        ++combo;
        points += MergeRules::ComboScore(combo, v);
        if (combo > 1) lastComboValue = v;
    }
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(points, std::numeric_limits<std::int32_t>::max()));
}

int LevelSimulator::CascadeLength(const std::vector<std::int32_t>& tray, std::int32_t value) {
    // Sorted and without equal neighbours, a settled tray holds each value at most once: the new
    // tile merges with its twin, the result with the next value up, and so on while they follow.
    int merges = 0;
    for (auto it = std::find(tray.begin(), tray.end(), value); it != tray.end() && *it == value + merges;) {
        ++merges;
        if (it == tray.begin()) break;
        --it;
    }
    return merges;
}

int LevelSimulator::Stars(const std::vector<std::int32_t>& starScore, std::int32_t score) {
    for (int stars = static_cast<int>(std::min<std::size_t>(starScore.size(), 3)); stars > 0; --stars)
        if (score >= starScore[static_cast<std::size_t>(stars) - 1]) return stars;
    return 0;
}

void LevelSimulator::OpenTiles(const Board& board, std::vector<int>& open) const {
    open.clear();
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        if (!board.Taken[i] && board.CoveredBy[i] == 0) open.push_back(static_cast<int>(i));
}

int LevelSimulator::Uncovers(int index, const Board& board) const {
    int freed = 0;
    for (int below : m_below[static_cast<std::size_t>(index)])
        if (!board.Taken[static_cast<std::size_t>(below)] &&
            board.CoveredBy[static_cast<std::size_t>(below)] == 1)
            ++freed;
    return freed;
}

int LevelSimulator::Choose(const std::vector<int>& open, const std::vector<std::int32_t>& values,
                           const std::vector<std::int32_t>& tray, const Board& board) const {
    // A tile that merges comes first, the one setting off the longest cascade best (it leaves the
    // shortest tray); among equals the one that opens up most of the board, then the lowest value;
    // the first in tile order among full equals. What a tile would uncover is only counted when
    // the cascade alone cannot decide.
    int best = -1;
    int bestMerges = 0;
    int bestFreed = 0;
    std::int32_t bestValue = 0;
    for (int tile : open) {
        const std::int32_t value = values[static_cast<std::size_t>(tile)];
        const int merges = CascadeLength(tray, value);
        if (merges == 0 || merges < bestMerges) continue;
        const int freed = Uncovers(tile, board);
        if (best < 0 || merges > bestMerges || freed > bestFreed ||
            (freed == bestFreed && value < bestValue)) {
            best = tile;
            bestMerges = merges;
            bestFreed = freed;
            bestValue = value;
        }
    }
    if (best >= 0) return best;

    // Otherwise the lowest value, then the most uncovered. Without a merge every tile grows the
    // tray by one, so when that fills it the level is lost whichever tile goes, unless it is the
    // last one on the board.
    for (int tile : open) {
        const std::int32_t value = values[static_cast<std::size_t>(tile)];
        if (best >= 0 && value > bestValue) continue;
        const int freed = Uncovers(tile, board);
        if (best < 0 || value < bestValue || freed > bestFreed) {
            best = tile;
            bestValue = value;
            bestFreed = freed;
        }
    }
    return best;
}

LevelSimulator::Game LevelSimulator::Play(const std::vector<std::int32_t>& values, Bot bot,
                                          Random* random) const {
    Game game;
    if (values.size() != m_tiles.size()) return game;
    Board board;
    board.Taken.assign(m_tiles.size(), 0);
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        board.CoveredBy.push_back(static_cast<int>(m_above[i].size()));
    int left = static_cast<int>(m_tiles.size());
    std::int64_t score = 0;
    // The open tiles in tile order, kept up to date as tiles leave rather than searched for.
    std::vector<int> open;
    OpenTiles(board, open);
    while (left > 0) {
        if (open.empty()) break; // only a level with a tile covering itself gets here
        const int pick = bot == Bot::Random && random
                             ? open[static_cast<std::size_t>(random->Range(0, static_cast<int>(open.size())))]
                             : Choose(open, values, game.Tray, board);
        board.Taken[static_cast<std::size_t>(pick)] = 1;
        open.erase(std::lower_bound(open.begin(), open.end(), pick));
        for (int below : m_below[static_cast<std::size_t>(pick)]) {
            const auto at = static_cast<std::size_t>(below);
            if (--board.CoveredBy[at] == 0 && !board.Taken[at])
                open.insert(std::lower_bound(open.begin(), open.end(), below), below);
        }
        --left;
        game.Taken.push_back(pick);
        score += Take(game.Tray, values[static_cast<std::size_t>(pick)]);
        // The board empty wins even over a full tray; a full tray with tiles left loses.
        if (left == 0)
            game.Won = true;
        else if (game.Tray.size() >= kTraySlots)
            break;
    }
    game.Score =
        static_cast<std::int32_t>(std::min<std::int64_t>(score, std::numeric_limits<std::int32_t>::max()));
    game.Stars = game.Won ? Stars(m_level.starScore, game.Score) : 0;
    return game;
}

std::vector<std::int32_t> LevelSimulator::Deal(Random& random) const {
    std::vector<int> directions{0, 1, 2, 3};
    Util::Reshuffle(directions, random);
    if (m_pool.empty()) return {};
    std::vector<std::int32_t> pool = m_pool;
    Util::Reshuffle(pool, random);
    return pool;
}

LevelSimulator::Summary LevelSimulator::Run(int games, std::uint64_t seed,
                                            std::vector<std::int32_t>* winningScores, Bot bot) const {
    Summary summary;
    Random random(seed);
    double score = 0;
    double stars = 0;
    for (int g = 0; g < games; ++g) {
        const auto values = Deal(random);
        if (values.empty()) return Summary{};
        const Game game = Play(values, bot, &random);
        ++summary.Games;
        summary.Wins += game.Won ? 1 : 0;
        if (game.Won && winningScores) winningScores->push_back(game.Score);
        score += game.Score;
        stars += game.Stars;
    }
    if (summary.Games > 0) {
        summary.MeanScore = score / summary.Games;
        summary.MeanStars = stars / summary.Games;
    }
    return summary;
}

} // namespace pv::levels
