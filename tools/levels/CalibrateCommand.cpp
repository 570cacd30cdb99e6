/*
 * Has the bot play each named level, derives star thresholds from the scores it won with, and
 * prints one result line per file. With --write the new thresholds are put into the level's own
 * text, the result is read back and compared with the level as it was, and only then does it
 * replace the file. A file that fails at some step is reported and skipped, and the run goes on
 * with the next one but ends with exit code 1.
 */
#include "LevelCommands.h"
#include "LevelSimulator.h"
#include "StarCalibration.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

namespace pv::levels {
namespace {

// As simulate: more would only keep the designer waiting.

std::string StarText(const std::vector<std::int32_t>& stars) {
    std::string text = "[";
    for (std::size_t i = 0; i < stars.size(); ++i)
        text += fmt::format("{}{}", i ? ", " : "", stars[i]);
    return text + "]";
}

// The mean number of stars over the wins: wins graded 1, 3 and 2 give 6 / 3 = 2.0. No wins give 0
// instead of a division by zero. The caller passes the same wins with the old and the new
// thresholds, so the two figures differ only through the thresholds.
double StarsPerWin(const std::vector<std::int32_t>& stars, const std::vector<std::int32_t>& wins) {
    double total = 0;
    for (std::int32_t score : wins)
        total += LevelSimulator::Stars(stars, score);
    return wins.empty() ? 0.0 : total / static_cast<double>(wins.size());
}

// The rewritten text must still be the same level, only with the new thresholds, and pass the check.
std::string Verify(const GameLevel& before, const std::string& text, const std::string& path,
                   const std::vector<std::int32_t>& stars) {
    // The real path is passed, not a temporary one, because the check picks the guided level's
    // rules by the file's stem.
    if (std::string problem = CheckLevelText(text, path); !problem.empty())
        return "the rewritten file would fail the check: " + problem;
    const auto after = GameLevel::FromJson(text);
    if (!after) return "the rewritten file would not read: " + after.Error;
    const GameLevel& level = *after.Level;
    if (level.starScore != stars) return "the rewritten file would not read back the new thresholds";
    // starScore is left out here, as it is the one field meant to differ; a new field of GameLevel
    // has to be added by hand to be guarded too.
    if (level.id != before.id || level.difficult != before.difficult || level.cardCount != before.cardCount ||
        level.layers != before.layers)
        return "the rewrite would change more than the thresholds";
    return {};
}

// Writes beside the file and renames over it, so a failed write leaves the old file whole.
std::string WriteFile(const std::string& path, const std::string& text) {
    // The temporary file sits in the target's own directory, since a rename cannot cross file
    // systems.
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    temporary += ".calibrate.tmp";
    {
        // The inner block closes the stream before the file is renamed. The flush makes a full
        // disk show up in the stream's state while it can still be tested.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return fmt::format("cannot write {}", temporary.string());
        }
    }
    std::error_code ec;
    // After the rename the temporary file is the level file, so it takes over the old one's
    // permissions first. Only the rename decides success, because it sets ec anew.
    const auto permissions = std::filesystem::status(target, ec).permissions();
    if (!ec) std::filesystem::permissions(temporary, permissions, ec);
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        // A second error code keeps the clean-up from overwriting the reason in ec, which the
        // message still needs.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fmt::format("cannot replace the file: {}", ec.message());
    }
    return {};
}

} // namespace

// Plays each level with the bot and proposes star thresholds from its winning scores; with
// --write, puts them into the file in place of the old ones.
int RunCalibrate(const Args& args, std::ostream& out, std::ostream& err) {
    BotRunOptions options{{}, StarCalibration::kDefaultGames, StarCalibration::kDefaultSeed};
    bool write = false;
    if (!ParseBotRunOptions(args, "calibrate", options, err, {{"--write", &write}})) return 2;
    const std::vector<std::string>& files = options.files;
    const int games = options.games;
    const int seed = options.seed;

    int code = 0;
    for (const auto& path : files) {
        std::string text;
        // The raw text is kept beside the parsed level because the rewrite works on the text.
        const auto read = ReadPlayableLevel(path, &text);
        if (!read) {
            out << path << ": error: " << read.Error << '\n';
            code = 1;
            continue;
        }
        const GameLevel& level = *read.Level;
        const auto proposal = StarCalibration::Propose(level, games, static_cast<std::uint64_t>(seed));
        const auto& wins = proposal.Wins;
        const auto& stars = proposal.Stars;
        if (stars.empty()) {
            out << fmt::format("{}: error: the bot won {} of {} games, too few to set thresholds by; "
                               "left as it is\n",
                               path, wins.size(), proposal.Games);
            code = 1;
            continue;
        }
        std::string line =
            fmt::format("{}: won {} of {}; {} -> {}; stars a win {:.2f} -> {:.2f}", path, wins.size(),
                        proposal.Games, StarText(level.starScore), StarText(stars),
                        StarsPerWin(level.starScore, wins), StarsPerWin(stars, wins));
        if (write && stars == level.starScore) {
            line += "; unchanged";
        } else if (write) {
            // Each step runs only while problem is empty. A failed rewrite must therefore carry a
            // non-empty Error, or its missing Text would be dereferenced.
            const auto rewrite = StarCalibration::ReplaceStarScore(text, stars);
            std::string problem = rewrite ? Verify(level, *rewrite.Text, path, stars) : rewrite.Error;
            if (problem.empty()) problem = WriteFile(path, *rewrite.Text);
            if (!problem.empty()) {
                out << path << ": error: " << problem << "; left as it is\n";
                code = 1;
                continue;
            }
            line += "; written";
        }
        out << line << '\n';
    }
    return code;
}

} // namespace pv::levels
