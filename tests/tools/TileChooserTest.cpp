// The autoplayer's choice of tile, on small boards where the right pick is plain: only open,
// settled tiles; a merge first, the longest cascade best; then the tile that frees most of the
// board, then the lowest value.

#include "autoplay/TileChooser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pv::autoplay {
namespace {

BoardTile Tile(int group, float x, float y, std::int32_t value, bool cover = false,
               std::string state = "Active") {
    return BoardTile{group, x, y, value, cover, std::move(state)};
}

GameView Board(std::vector<BoardTile> tiles, std::vector<std::int32_t> tray = {}) {
    GameView view;
    view.Scene = "Game";
    view.State = "Start";
    view.Tiles = std::move(tiles);
    view.Tray = std::move(tray);
    return view;
}

TEST(TileChooser, PicksTheBestOpenTile) {
    struct Case {
        const char* what;
        GameView view;
        std::optional<std::size_t> pick;
    };
    const Case cases[] = {
        {"the lowest value without a merge", Board({Tile(0, 0, 0, 3), Tile(0, 1, 0, 1), Tile(0, 2, 0, 2)}),
         1},
        {"a merge beats a lower value", Board({Tile(0, 0, 0, 1), Tile(0, 1, 0, 4)}, {6, 4}), 1},
        {"the longest cascade", Board({Tile(0, 0, 0, 4), Tile(0, 1, 0, 3)}, {4, 3}), 1},
        {"a covered twin is out of reach", Board({Tile(0, 0, 0, 4, true), Tile(0, 1, 0, 2)}, {4}), 1},
        {"a tile still flying in is out of reach",
         Board({Tile(0, 0, 0, 4, false, "Born"), Tile(0, 1, 0, 2)}, {4}), 1},
        {"nothing open", Board({Tile(0, 0, 0, 1, true), Tile(0, 1, 0, 1, false, "Shuffle")}), std::nullopt},
        {"an empty board", Board({}), std::nullopt},
        // Two open 2s on layer 1; only the right one is the last cover of a tile beneath.
        {"equal values: the one that frees a tile",
         Board({Tile(0, 1, 0, 5, true), Tile(1, -2, 0, 2), Tile(1, 1.5f, 0.5f, 2)}), 2},
        // The same, but a tile of layer 2 also lies over the bottom tile, so neither 2 frees it and
        // the first listed wins.
        {"a tile with a second cover is not freed",
         Board({Tile(0, 1, 0, 5, true), Tile(1, -2, 0, 2), Tile(1, 1.5f, 0.5f, 2), Tile(2, 0.5f, -0.5f, 6)}),
         1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileChooser::Choose(c.view), c.pick) << c.what;
}

TEST(TileChooser, CountsTheTilesATakeUncovers) {
    // A pyramid: the top tile is the only cover of the four below it but one, which a second tile
    // of layer 1 covers too; a tile on its way to the tray covers nothing.
    const GameView view = Board({Tile(0, 0, 0, 1, true), Tile(0, 1, 0, 1, true), Tile(0, 0, 1, 1, true),
                                 Tile(0, 1, 1, 1, true), Tile(1, 0.5f, 0.5f, 2), Tile(1, 1.5f, 1.5f, 3),
                                 Tile(1, -0.5f, -0.5f, 3, false, "MoveToMerge")});
    EXPECT_EQ(TileChooser::Uncovers(view, 4), 3);
    EXPECT_EQ(TileChooser::Uncovers(view, 5), 0);
    EXPECT_EQ(TileChooser::Uncovers(view, 0), 0) << "nothing lies beneath the bottom layer";
}

} // namespace
} // namespace pv::autoplay
