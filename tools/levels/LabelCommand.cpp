/*
 * Prints the label a tile shows for one value, refusing a wrong argument count or a malformed
 * number as bad usage first.
 */
#include "LevelCommands.h"

#include "core/CardLabel.h"

#include <ostream>

namespace pv::levels {

int RunLabel(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1)
        return BadUsage(err, "label", "takes one VALUE, " + std::to_string(args.size()) + " arguments given");
    const auto value = ParseInt(args[0]);
    if (!value) return BadUsage(err, "label", "VALUE must be a whole number, not '" + args[0] + "'");
    // Any parsed int gets this far, 0 and negatives included; an empty label marks the ones
    // without a tile.
    const std::string label = CardLabel(*value);
    if (label.empty()) {
        err << "no tile shows value " << *value << " (tile values run from 1 to 63)\n";
        return 2;
    }
    out << label << '\n';
    return 0;
}

} // namespace pv::levels
