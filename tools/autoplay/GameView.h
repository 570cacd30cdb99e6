#pragma once
// What the autoplayer sees of the game: the part of the driver's `dump -` state it plays from,
// read strictly, since a dump that does not look like one means the two programs disagree.
//
//     std::string error;
//     const auto view = GameView::Parse(line, error);   // none, with the reason in `error`
//     if (view && view->Over()) ...

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::autoplay {

struct BoardTile {
    int Group = 0; // the layer, 0 at the bottom
    float X = 0, Y = 0;
    std::int32_t Value = 0;
    bool Cover = false;
    std::string State; // Born, Active, Shuffle or MoveToMerge
    // The game's own word that the tile takes a tap (the guided level lets only its hinted tile);
    // games that do not say so leave it to the cover and the state.
    bool Taps = true;

    // A finger can take it: nothing lies over it, it has come to rest and the game lets it.
    bool Open() const { return Taps && !Cover && State == "Active"; }
};

struct GameView {
    std::string Scene;
    std::string State; // Ready, Start or GameOver
    int Level = 0;
    std::int64_t Score = 0;
    std::vector<BoardTile> Tiles; // layer by layer, each in the dump's order
    std::vector<std::int32_t> Tray;
    std::vector<std::string> Windows;
    std::vector<std::string> Buttons;

    static std::optional<GameView> Read(const nlohmann::json& state, std::string& error);
    // One line of the protocol: the JSON, or "error: ..." from the game.
    static std::optional<GameView> Parse(std::string_view line, std::string& error);

    bool Over() const { return State == "GameOver"; }
    // The deal has played out: the game scene shows tiles and none is still flying in.
    bool Dealt() const;
    // The first button that takes a tap now whose path ends in `suffix`, e.g. "NextLevel".
    std::optional<std::string> ButtonEndingIn(std::string_view suffix) const;
};

} // namespace pv::autoplay
