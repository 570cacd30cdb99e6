#include "LevelCommands.h"
#include "LevelSimulator.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace pv::levels {
namespace {

constexpr int kDefaultGames = 200;
// Enough for a steady win rate many times over; more would only keep the designer waiting.
constexpr int kDefaultSeed = 1;
// As the check: a bigger file is not a level.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

} // namespace

GameLevelResult ReadPlayableLevel(const std::string& path, std::string* text) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, fmt::format("cannot read: {}", ec.message())};
    if (bytes > kMaxFileBytes)
        return {std::nullopt, fmt::format("{} bytes is too large for a level file", bytes)};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) return {std::nullopt, "cannot read the file"};
    if (std::string problem = CheckLevelText(read.str(), path); !problem.empty())
        return {std::nullopt, std::move(problem)};
    if (std::filesystem::path(path).stem() == "Level-1")
        return {std::nullopt, "the guided level deals fixed values and is not simulated"};
    auto level = GameLevel::FromJson(read.str());
    if (text) *text = read.str();
    return level;
}

int RunSimulate(const Args& args, std::ostream& out, std::ostream& err) {
    BotRunOptions options{{}, kDefaultGames, kDefaultSeed};
    if (!ParseBotRunOptions(args, "simulate", options, err)) return 2;
    const std::vector<std::string>& files = options.files;
    const int games = options.games;
    const int seed = options.seed;

    // Stars over all games (a loss earns none) and over the games won: the first says how the
    // level treats a player, the second what its thresholds ask of a winner.
    out << fmt::format("{:<32} {:>5} {:>6} {:>6} {:>6} {:>6} {:>7} {:>5} {:>7}\n", "file", "tiles", "values",
                       "layers", "games", "won", "score", "stars", "per win");
    int code = 0;
    for (const auto& path : files) {
        const auto read = ReadPlayableLevel(path);
        if (!read) {
            out << path << ": error: " << read.Error << '\n';
            code = 1;
            continue;
        }
        const GameLevel& level = *read.Level;
        const auto summary = LevelSimulator(level).Run(games, static_cast<std::uint64_t>(seed));
        const double perWin = summary.Wins ? summary.MeanStars * summary.Games / summary.Wins : 0.0;
        out << fmt::format("{:<32} {:>5} {:>6} {:>6} {:>6} {:>5.1f}% {:>7.0f} {:>5.2f} {:>7.2f}\n", path,
                           level.cardCount, level.difficult, level.layers.size(), summary.Games,
                           100.0 * summary.WinRate(), summary.MeanScore, summary.MeanStars, perWin);
    }
    return code;
}

} // namespace pv::levels
