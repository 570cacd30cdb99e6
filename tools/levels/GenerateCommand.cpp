#include "LevelCommands.h"
#include "LevelGenerator.h"
#include "StarCalibration.h"

#include <fmt/format.h>

#include <ostream>
#include <string>

namespace pv::levels {
namespace {

// Far beyond any level the curve plans; an index this big is a typing slip.
constexpr int kMaxIndex = 9999;
constexpr int kDefaultSeed = 1;

} // namespace

int RunGenerate(const Args& args, std::ostream& out, std::ostream& err) {
    std::optional<int> index;
    int seed = kDefaultSeed;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        // -1 stands for a missing or unreadable number: neither option takes it.
        const int value = i + 1 < args.size() ? ParseInt(args[i + 1]).value_or(-1) : -1;
        std::string problem;
        if (args[i] == "--index") {
            if (value >= 0 && value <= kMaxIndex)
                index = value;
            else
                problem = fmt::format("--index needs a level number from 0 to {}", kMaxIndex);
        } else if (args[i] == "--seed") {
            if (value >= 0)
                seed = value;
            else
                problem = "--seed needs a whole number of 0 or more";
        } else {
            problem = fmt::format("unknown option '{}'", args[i]);
        }
        if (!problem.empty()) return BadUsage(err, "generate", problem);
    }
    if (!index) return BadUsage(err, "generate", "--index is required");
    const auto made = LevelGenerator::Generate(*index, static_cast<std::uint64_t>(seed));
    if (!made) {
        err << "generate: " << made.Error << '\n';
        return 2;
    }
    // The stars come from the bot's wins, as calibrate would set them with its defaults.
    GameLevel level = *made.Level;
    if (auto proposal = StarCalibration::Propose(level); !proposal.Stars.empty())
        level.starScore = std::move(proposal.Stars);
    else
        err << "generate: the bot won " << proposal.Wins.size() << " of " << proposal.Games
            << " games, too few to set the stars by; they keep the computed thresholds\n";
    const std::string text = LevelGenerator::ToJson(level);
    // A level that the check would turn away is never handed out.
    if (const std::string problem = CheckLevelText(text, fmt::format("Level{}.json", *index));
        !problem.empty()) {
        err << "generate: level " << *index << " came out unfit: " << problem << '\n';
        return 2;
    }
    out << text;
    return 0;
}

} // namespace pv::levels
