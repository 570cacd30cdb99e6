#include "LevelCommands.h"

#include "core/CardController.h"
#include "core/FloatVec2.h"
#include "core/GameLevel.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

namespace pv::levels {
namespace {

// Far beyond any level file (a 45-tile level is about 3 KB); a bigger file is not a level.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// The board is about 7 tiles wide and 8 tall around its origin; further out a tile is off screen.
constexpr float kMaxReach = 100.0f;
// The guided first level is dealt the fixed values 2, 1, 1 instead of a drawn pool.
constexpr std::string_view kGuideStem = "Level-1";
constexpr std::size_t kGuideTiles = 3;

std::string CheckStarScore(const std::vector<std::int32_t>& stars) {
    // The game screen reads the one-, two- and three-star entries and the last one.
    if (stars.size() < 3) return fmt::format("starScore has {} entries, it needs at least 3", stars.size());
    for (std::size_t i = 1; i < stars.size(); ++i)
        if (stars[i] <= stars[i - 1])
            return fmt::format("starScore must ascend, but entry {} ({}) is not above entry {} ({})", i,
                               stars[i], i - 1, stars[i - 1]);
    return {};
}

// Positions sit on the half-tile grid; within one layer, two tiles closer than a whole tile in
// both x and y would overlap without either covering the other.
std::string CheckPositions(const GameLevel& level) {
    for (std::size_t i = 0; i < level.layers.size(); ++i) {
        std::set<std::pair<int, int>> seen;
        for (std::size_t j = 0; j < level.layers[i].size(); ++j) {
            const float x = level.layers[i][j][0];
            const float y = level.layers[i][j][1];
            if (std::fabs(x) > kMaxReach || std::fabs(y) > kMaxReach)
                return fmt::format("layers[{}][{}] at ({}, {}) is off the board", i, j, x, y);
            const auto hx = static_cast<int>(std::lround(2.0 * x));
            const auto hy = static_cast<int>(std::lround(2.0 * y));
            if (!FloatVec2(x, y).Equals(static_cast<float>(hx) / 2, static_cast<float>(hy) / 2))
                return fmt::format("layers[{}][{}] at ({}, {}) is not on the half-tile grid", i, j, x, y);
            if (seen.count({hx, hy})) return fmt::format("layers[{}] has two tiles at ({}, {})", i, x, y);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if ((dx || dy) && seen.count({hx + dx, hy + dy}))
                        return fmt::format(
                            "layers[{}][{}] at ({}, {}) overlaps a tile of its own layer at ({}, {})", i, j,
                            x, y, (hx + dx) / 2.0, (hy + dy) / 2.0);
            seen.insert({hx, hy});
        }
    }
    return {};
}

std::string CheckPool(const GameLevel& level, bool guided) {
    if (guided) {
        if (level.PositionCount() != kGuideTiles)
            return fmt::format("the guided level is dealt {} fixed values but has {} positions", kGuideTiles,
                               level.PositionCount());
        return {};
    }
    // The board deals one value to every position, at the level's own number of values and at each
    // one a postponed difficulty step can give it instead.
    for (const int difficult : {level.difficult, 4, 5, 6}) {
        const auto pool = CardController::ResolveLevel(level.cardCount, difficult, 0);
        if (!pool || pool->size() != level.PositionCount())
            return fmt::format(
                "no value pool of {} tiles with {} values can be made{}", level.cardCount, difficult,
                difficult == level.difficult ? "" : " (a postponed difficulty step asks for it)");
    }
    return {};
}

std::string CheckFile(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return fmt::format("cannot read: {}", ec.message());
    if (bytes > kMaxFileBytes) return fmt::format("{} bytes is too large for a level file", bytes);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return "cannot read the file";
    return CheckLevelText(text.str(), path);
}

} // namespace

std::string CheckLevelText(std::string_view text, std::string_view fileName) {
    const auto read = GameLevel::FromJson(text);
    if (!read) return read.Error;
    const GameLevel& level = *read.Level;
    const bool guided = std::filesystem::path(fileName).stem() == kGuideStem;
    for (auto error : {level.ValidateForBoard(), CheckStarScore(level.starScore)})
        if (!error.empty()) return error;
    if (auto error = CheckPositions(level); !error.empty()) return error;
    return CheckPool(level, guided);
}

int RunCheck(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return BadUsage(err, "check", "no level file named");
    int code = 0;
    for (const auto& path : args) {
        const std::string error = CheckFile(path);
        if (error.empty()) {
            out << path << ": ok\n";
        } else {
            out << path << ": error: " << error << '\n';
            code = 1;
        }
    }
    return code;
}

} // namespace pv::levels
