#include "LevelCommands.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace pv::levels {

std::optional<int> ParseInt(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

void PrintUsage(std::ostream& err) {
    err << "usage: plumvale-levels pool TOTAL SIZE [OFFSET]   the value pool of TOTAL tiles with SIZE "
           "values\n"
           "       plumvale-levels check FILE...               check level files, one line per file\n"
           "       plumvale-levels label VALUE                 the label shown on a tile of VALUE\n"
           "       plumvale-levels stars CARDCOUNT DIFFICULT ID   the star thresholds of an adjusted level\n"
           "       plumvale-levels generate --index N [--seed S]   a new regular level N as JSON\n"
           "       plumvale-levels simulate FILE... [--games N] [--seed S]   bot win rate, score and stars\n"
           "       plumvale-levels calibrate FILE... [--games N] [--seed S] [--write]   star thresholds from "
           "the bot's wins\n";
}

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
        if (arg != "--games" && arg != "--seed") {
            options.files.push_back(arg);
            continue;
        }
        const auto value = i + 1 < args.size() ? ParseInt(args[i + 1]) : std::nullopt;
        ++i;
        if (arg == "--games" && value && *value >= 1 && *value <= kMaxGames) {
            options.games = *value;
        } else if (arg == "--seed" && value && *value >= 0) {
            options.seed = *value;
        } else {
            err << command << ": " << arg << " needs "
                << (arg == "--games" ? "1.." + std::to_string(kMaxGames) : "0 or more") << '\n';
            PrintUsage(err);
            return false;
        }
    }
    if (options.files.empty()) {
        PrintUsage(err);
        return false;
    }
    return true;
}

} // namespace pv::levels
