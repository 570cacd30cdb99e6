#include "LevelCommands.h"

#include "core/CardLabel.h"

#include <ostream>

namespace pv::levels {

int RunLabel(const Args& args, std::ostream& out, std::ostream& err) {
    const auto value = args.size() == 1 ? ParseInt(args[0]) : std::nullopt;
    if (!value) {
        PrintUsage(err);
        return 2;
    }
    const std::string label = CardLabel(*value);
    if (label.empty()) {
        err << "no tile shows value " << *value << " (tile values run from 1 to 63)\n";
        return 2;
    }
    out << label << '\n';
    return 0;
}

} // namespace pv::levels
