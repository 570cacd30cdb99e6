#include "LevelCommands.h"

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

} // namespace pv::levels
