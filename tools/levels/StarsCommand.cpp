#include "LevelCommands.h"

#include "core/DifficultyRules.h"

#include <ostream>

namespace pv::levels {

// The thresholds a level is given when difficulty adjustment changes its number of values: the
// one-, two- and three-star scores and the score of a full bar.
int RunStars(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 3)
        return BadUsage(err, "stars",
                        "takes CARDCOUNT DIFFICULT ID, " + std::to_string(args.size()) + " arguments given");
    const auto cardCount = ParseInt(args[0]);
    const auto difficult = ParseInt(args[1]);
    const auto id = ParseInt(args[2]);
    const char* names[] = {"CARDCOUNT", "DIFFICULT", "ID"};
    const bool read[] = {cardCount.has_value(), difficult.has_value(), id.has_value()};
    for (std::size_t i = 0; i < 3; ++i)
        if (!read[i])
            return BadUsage(err, "stars",
                            std::string(names[i]) + " must be a whole number, not '" + args[i] + "'");
    if (*cardCount < 1 || *difficult < 2) {
        err << "a level has at least 1 tile and 2 values, not " << *cardCount << " and " << *difficult
            << '\n';
        return 2;
    }
    const auto stars = DifficultyRules::StarScore(*cardCount, *difficult, *id);
    out << stars[0] << ' ' << stars[1] << ' ' << stars[2] << ' ' << stars[3] << '\n';
    return 0;
}

} // namespace pv::levels
