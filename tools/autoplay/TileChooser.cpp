#include "autoplay/TileChooser.h"

#include "core/CoverMap.h"
#include "levels/LevelSimulator.h"

#include <tuple>

namespace pv::autoplay {
namespace {

FloatVec2 Place(const BoardTile& tile) {
    return FloatVec2(tile.X, tile.Y);
}

// A tile on its way to the tray covers nothing any more, as on the board itself.
bool StillCovers(const BoardTile& tile) {
    return tile.State != "MoveToMerge";
}

} // namespace

int TileChooser::Uncovers(const GameView& view, std::size_t index) {
    const BoardTile& taken = view.Tiles[index];
    int freed = 0;
    for (const BoardTile& below : view.Tiles) {
        if (below.Group >= taken.Group || !CoverMap::Overlaps(Place(below), Place(taken))) continue;
        int covers = 0;
        for (const BoardTile& above : view.Tiles)
            if (above.Group > below.Group && StillCovers(above) &&
                CoverMap::Overlaps(Place(below), Place(above)))
                ++covers;
        // The taken tile is one of them; freed when it was the only one.
        if (covers == 1) ++freed;
    }
    return freed;
}

std::optional<std::size_t> TileChooser::Choose(const GameView& view) {
    std::optional<std::size_t> best;
    // Smallest key wins. A merge first: the longest cascade, then the most tiles uncovered, then
    // the lowest value. Without one, the lowest value, then the most tiles uncovered. Ties go to
    // the tile listed first.
    std::tuple<int, int, int, int> bestKey{};
    for (std::size_t i = 0; i < view.Tiles.size(); ++i) {
        const BoardTile& tile = view.Tiles[i];
        if (!tile.Open()) continue;
        const int merges = levels::LevelSimulator::CascadeLength(view.Tray, tile.Value);
        const int freed = Uncovers(view, i);
        const auto key = merges > 0 ? std::make_tuple(0, -merges, -freed, tile.Value)
                                    : std::make_tuple(1, tile.Value, -freed, 0);
        if (!best || key < bestKey) {
            best = i;
            bestKey = key;
        }
    }
    return best;
}

} // namespace pv::autoplay
