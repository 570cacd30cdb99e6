#pragma once
// One level as its file describes it: how many tiles, how many distinct values, the star
// thresholds and the tile positions layer by layer (layer 0 at the bottom). The values on the
// tiles are not in the file; the board draws them when the level starts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

struct GameLevelResult;

class GameLevel {
public:
    std::int32_t id = 0;
    std::int32_t difficult = 0;
    std::int32_t cardCount = 0;
    std::vector<std::int32_t> starScore;
    // layers[i][j] is [x, y] in tile units, or [x, y, value] for hand-placed values.
    std::vector<std::vector<std::vector<float>>> layers;

    // Reads a level file. Keys match whatever their letter case, unknown keys are skipped, absent
    // (or null) fields stay zero or empty. Text that is not a JSON object, or a field of the wrong
    // type, gives no level and an error naming the field.
    static GameLevelResult FromJson(std::string_view text);

    // What the board needs before it builds a single tile: as many positions as cardCount says,
    // at least two values, and every position an [x, y] or [x, y, value]. Empty when the level
    // is fit to play, otherwise the first problem found.
    std::string ValidateForBoard() const;

    // Positions in all layers together.
    std::size_t PositionCount() const;
};

// Either a level or the reason there is none; never both.
struct GameLevelResult {
    std::optional<GameLevel> Level;
    std::string Error;

    explicit operator bool() const { return Level.has_value(); }
};

} // namespace pv
