/*
 * Turns one answer line of the game into a GameView, or into a reason why it cannot be used. Parse
 * sorts out the game's own error lines and text that is not JSON, then hands the value to Read,
 * which fills a local view part by part and gives it out only when every required part has passed.
 * The small helpers check type and range before they convert, so a malformed dump ends in an error
 * text and not in a half-filled view. Dealt and ButtonEndingIn only look at a view that is already
 * filled.
 */
#include "autoplay/GameView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv::autoplay {
namespace {

using nlohmann::json;

// Appends as it goes, so a bad entry halfway leaves the earlier texts in out; Read then drops its
// whole view. A missing key fails like a wrong type, while an empty list passes.
bool Strings(const json& state, const char* key, std::vector<std::string>& out, std::string& error) {
    const auto it = state.find(key);
    if (it == state.end() || !it->is_array()) {
        error = fmt::format("'{}' is not a list", key);
        return false;
    }
    for (const json& entry : *it) {
        if (!entry.is_string()) {
            error = fmt::format("'{}' holds something that is not a text", key);
            return false;
        }
        out.push_back(entry.get<std::string>());
    }
    return true;
}

// A value written as 3.0 is refused, because the library holds it as a floating-point number. The
// range is tested in 64 bits before narrowing: 4294967297 is turned down here, where a bare cast
// to 32 bits would make it 1.
std::optional<std::int32_t> TileValue(const json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    const auto v = value.get<std::int64_t>();
    if (v < 1 || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Takes whole numbers as well as fractions, and tests them while still a double, before the cast
// to float.
std::optional<float> Coordinate(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return std::nullopt;
    return static_cast<float>(v);
}

bool ReadTile(const json& entry, int group, BoardTile& tile, std::string& error) {
    const auto where = [&] { return fmt::format("a tile of layer {}", group); };
    if (!entry.is_object()) {
        error = fmt::format("{} is not an object", where());
        return false;
    }
    // Operator [] on a const object must not be asked for a key it lacks, so contains goes first.
    // An absent member then becomes none, just like one of the wrong type or out of range.
    const auto x = entry.contains("x") ? Coordinate(entry["x"]) : std::nullopt;
    const auto y = entry.contains("y") ? Coordinate(entry["y"]) : std::nullopt;
    const auto value = entry.contains("value") ? TileValue(entry["value"]) : std::nullopt;
    if (!x || !y) {
        error = fmt::format("{} has no position x y", where());
        return false;
    }
    if (!value) {
        error = fmt::format("{} has no value of 1 or more", where());
        return false;
    }
    // The driver writes the cover as a flag; a count of covering tiles reads the same way.
    const auto cover = entry.find("cover");
    if (cover == entry.end() || !(cover->is_boolean() || cover->is_number_integer())) {
        error = fmt::format("{} has no cover", where());
        return false;
    }
    const auto state = entry.find("state");
    if (state == entry.end() || !state->is_string()) {
        error = fmt::format("{} has no state", where());
        return false;
    }
    // The required members have all passed by now, so a refused entry leaves tile untouched.
    tile.Group = group;
    tile.X = *x;
    tile.Y = *y;
    tile.Value = *value;
    tile.Cover = cover->is_boolean() ? cover->get<bool>() : cover->get<std::int64_t>() != 0;
    tile.State = state->get<std::string>();
    // Optional, unlike the members above: when it is absent or not a boolean, Taps keeps its
    // default of true.
    if (const auto open = entry.find("open"); open != entry.end() && open->is_boolean())
        tile.Taps = open->get<bool>();
    return true;
}

} // namespace

std::optional<GameView> GameView::Read(const json& state, std::string& error) {
    if (!state.is_object()) {
        error = "the state is not a JSON object";
        return std::nullopt;
    }
    GameView view;
    const auto scene = state.find("scene");
    const auto gameState = state.find("state");
    if (scene == state.end() || !scene->is_string() || gameState == state.end() || !gameState->is_string()) {
        error = "the state has no 'scene' or 'state' text";
        return std::nullopt;
    }
    view.Scene = scene->get<std::string>();
    view.State = gameState->get<std::string>();
    const auto level = state.find("level");
    // The type test must come before the reads, and the bounds keep the later cast to int from
    // losing anything.
    if (level == state.end() || !level->is_number_integer() || level->get<std::int64_t>() < -1000 ||
        level->get<std::int64_t>() > 1000000) {
        error = "the state has no 'level' number";
        return std::nullopt;
    }
    view.Level = static_cast<int>(level->get<std::int64_t>());
    if (const auto score = state.find("score"); score != state.end() && score->is_number_integer())
        view.Score = score->get<std::int64_t>();

    const auto board = state.find("board");
    if (board == state.end() || !board->is_array()) {
        error = "'board' is not a list of layers";
        return std::nullopt;
    }
    for (std::size_t g = 0; g < board->size(); ++g) {
        const json& layer = (*board)[g];
        if (!layer.is_array()) {
            error = fmt::format("layer {} of the board is not a list", g);
            return std::nullopt;
        }
        // The layer's index becomes the tile's Group, so an empty layer adds no tile but still
        // counts: in [[], [t]] the tile gets Group 1.
        for (const json& entry : layer) {
            BoardTile tile;
            if (!ReadTile(entry, static_cast<int>(g), tile, error)) return std::nullopt;
            view.Tiles.push_back(std::move(tile));
        }
    }

    const auto tray = state.find("tray");
    if (tray == state.end() || !tray->is_array()) {
        error = "'tray' is not a list";
        return std::nullopt;
    }
    for (const json& entry : *tray) {
        const auto value = TileValue(entry);
        if (!value) {
            error = "'tray' holds something that is not a tile value";
            return std::nullopt;
        }
        view.Tray.push_back(*value);
    }
    if (!Strings(state, "windows", view.Windows, error) || !Strings(state, "buttons", view.Buttons, error))
        return std::nullopt;
    return view;
}

// Any error of the JSON library is an answer the tool cannot read, whichever exception it comes as.
std::optional<GameView> GameView::Parse(std::string_view line, std::string& error) try {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (line.rfind("error: ", 0) == 0) {
        error = fmt::format("the game answered '{}'", std::string(line));
        return std::nullopt;
    }
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    const json state = json::parse(line.begin(), line.end(), nullptr, false);
    if (state.is_discarded()) {
        error = fmt::format("the answer is not JSON: '{}'", std::string(line.substr(0, 80)));
        return std::nullopt;
    }
    return Read(state, error);
} catch (const json::exception& e) {
    error = fmt::format("the answer is not a state the tool reads (JSON error {})", e.id);
    return std::nullopt;
}

// The test for an empty board is needed because none_of is true on an empty range. A tile in
// MoveToMerge does not hold the answer back.
bool GameView::Dealt() const {
    return Scene == "Game" && !Tiles.empty() &&
           std::none_of(Tiles.begin(), Tiles.end(), [](const BoardTile& tile) {
               return tile.State == "Born" || tile.State == "Shuffle";
           });
}

// Compares plain characters, not whole path parts: "NextLevel" also matches a path ending in
// "PlayNextLevel". The size test must come first, since the subtraction is unsigned and would wrap
// for a path shorter than the suffix.
std::optional<std::string> GameView::ButtonEndingIn(std::string_view suffix) const {
    for (const std::string& path : Buttons)
        if (path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return path;
    return std::nullopt;
}

} // namespace pv::autoplay
