/*
 * Turns the numbers on the command line into one value pool and prints its entries on a single
 * line, separated by spaces, or returns 2 with a message when that pool cannot be made.
 */
#include "LevelCommands.h"

#include "core/CardController.h"

#include <ostream>

namespace pv::levels {

int RunPool(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2 || args.size() > 3)
        return BadUsage(err, "pool",
                        "takes TOTAL SIZE [OFFSET], " + std::to_string(args.size()) + " arguments given");
    const auto total = ParseInt(args[0]);
    const auto size = ParseInt(args[1]);
    const auto offset = args.size() == 3 ? ParseInt(args[2]) : std::optional<int>(0);
    const char* names[] = {"TOTAL", "SIZE", "OFFSET"};
    // An offset left out stands as 0 and so counts as read. The loop below goes only as far as the
    // arguments given, which keeps args[i] in range for the message.
    const bool read[] = {total.has_value(), size.has_value(), offset.has_value()};
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!read[i])
            return BadUsage(err, "pool",
                            std::string(names[i]) + " must be a whole number, not '" + args[i] + "'");
    const auto pool = CardController::ResolveLevel(*total, *size, *offset);
    if (!pool) {
        err << "no pool of " << *total << " tiles with " << *size << " values can be made from offset "
            << *offset << '\n';
        return 2;
    }
    for (std::size_t i = 0; i < pool->size(); ++i)
        out << (i ? " " : "") << (*pool)[i];
    out << '\n';
    return 0;
}

} // namespace pv::levels
