/*
 * Holds the command-line pieces the level commands share: reading whole numbers, the help text,
 * the report of bad usage, and the options of the commands that run the bot. Bad usage is written
 * to the error stream and stands for exit code 2; ParseBotRunOptions reports it itself and returns
 * false, so its caller only has to return the code.
 */
#include "LevelCommands.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace pv::levels {

// The whole text has to be a number: "12x" stops before the end and gives none, as do an empty
// text and a number too large for int. from_chars accepts a minus but no plus, so a leading plus
// is taken off first.
std::optional<int> ParseInt(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The defaults and limits in this text are plain characters and do not follow the constants in the
// code, so a change to either has to be made in both.
void PrintHelp(std::ostream& out) {
    out << R"(usage: plumvale-levels COMMAND [ARGUMENTS]

The level designer's companion: value pools, tile labels, the level-file check, the level
generator and the bot that plays levels. Exit codes: 0 done, 1 a checked level failed, 2 bad
usage or nothing could be made.

commands:
  pool TOTAL SIZE [OFFSET]
      the value pool a board of TOTAL tiles with SIZE distinct values is dealt from, highest
      value first, before shuffling; OFFSET starts the search further down (default 0)
  check FILE...
      checks level files before they ship (grid, overlaps, tile count, star thresholds, a value
      pool at the level's own difficulty and at 4, 5 and 6 values, which a postponed difficulty
      step may give any level); one line per file
  label VALUE
      the label a tile of VALUE shows (14 shows 16K)
  stars CARDCOUNT DIFFICULT ID
      the star thresholds the game computes when it changes a level's number of values
  generate --index N [--seed S]
      makes regular level N (0 to 9999) as JSON on stdout, its stars set from the bot's wins
  generate-all --out DIR [--count N] [--seed S]
      makes levels 0 to N-1 (default 1000) into DIR/LevelN.json, in parallel over all cores;
      the same seed always writes the same files
  simulate FILE... [--games N] [--seed S]
      the greedy bot's win rate, mean score and stars over N seeded deals (default 200)
  calibrate FILE... [--games N] [--seed S] [--write]
      star thresholds from the bot's wins; --write puts them into the files
  report FILE... --out DIR [--games N] [--seed S] [--tolerance P]
      plays every level with the greedy bot and with a bot that takes any open tile (default
      1000 deals each, in parallel over all cores), writes DIR/level-report.csv and, with
      gnuplot installed, the chart DIR/level-report.png, and checks the difficulty curve's
      targets (exit 1 when one is missed; P percentage points of slack for short runs)
  split-table
      runs the value pool's split rule for every size up to 32 and prints the table the game
      reads pools from without splitting (src/core/SplitSequenceTable.cpp)
  --help
      shows this

examples:
  plumvale-levels pool 60 6
  plumvale-levels simulate assets/Levels/Level10.json --games 500
  plumvale-levels report assets/Levels/Level[0-9]*.json --out /tmp/report
)";
}

// Returns the exit code so that a command can report and leave in one statement, as RunCheck does.
// An empty command drops the space before the colon.
int BadUsage(std::ostream& err, std::string_view command, std::string_view problem) {
    err << "plumvale-levels" << (command.empty() ? "" : " ") << command << ": " << problem << '\n'
        << "run 'plumvale-levels --help' for the commands and their arguments\n";
    return 2;
}

// The caller fills options with its defaults beforehand; an option that is not named keeps them,
// and one named twice takes the last value. Flags are switched on as they are met, so they may
// already be set when this returns false.
bool ParseBotRunOptions(const Args& args, const char* command, BotRunOptions& options, std::ostream& err,
                        const std::vector<std::pair<std::string, bool*>>& flags) {
    constexpr int kMaxGames = 100000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto flag =
            std::find_if(flags.begin(), flags.end(), [&arg](const auto& f) { return f.first == arg; });
        if (flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        // Whatever is neither a flag nor one of the two options counts as a level file, so files
        // and options may come in any order.
        if (arg != "--games" && arg != "--seed") {
            options.files.push_back(arg);
            continue;
        }
        // -1 stands for a missing or unreadable number: neither option takes it.
        const int value = i + 1 < args.size() ? ParseInt(args[i + 1]).value_or(-1) : -1;
        // Steps over the number, so that the loop goes on behind it. With {"a.json", "--games"} i
        // becomes 2, the size of args, which is how the message below tells a missing number from
        // a bad one.
        ++i;
        if (arg == "--games" && value >= 1 && value <= kMaxGames) {
            options.games = value;
        } else if (arg == "--seed" && value >= 0) {
            options.seed = value;
        } else {
            BadUsage(err, command,
                     arg + " needs " +
                         (arg == "--games" ? "a number of games from 1 to " + std::to_string(kMaxGames)
                                           : std::string("a whole number of 0 or more")) +
                         (i < args.size() ? ", not '" + args[i] + "'" : std::string(", and none followed")));
            return false;
        }
    }
    if (options.files.empty()) {
        BadUsage(err, command, "no level file named");
        return false;
    }
    return true;
}

} // namespace pv::levels
