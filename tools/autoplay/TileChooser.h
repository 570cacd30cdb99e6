#pragma once
// Which tile the autoplayer takes next: the level bot's greedy player, on the board the game shows.
// A tile that merges with the tray comes first (the longest cascade best), then, among equals, the
// one that opens up most of the board; without a merge the lowest value, which keeps the tray's
// chances of a later merge highest.
//
//     if (const auto pick = TileChooser::Choose(view)) Tap(view.Tiles[*pick]);

#include "autoplay/GameView.h"

#include <cstddef>
#include <optional>

namespace pv::autoplay {

class TileChooser {
public:
    // The index into `view.Tiles` of the tile to take, or none when no tile is open.
    static std::optional<std::size_t> Choose(const GameView& view);

    // How many tiles lose their last cover when tile `index` leaves the board.
    static int Uncovers(const GameView& view, std::size_t index);
};

} // namespace pv::autoplay
