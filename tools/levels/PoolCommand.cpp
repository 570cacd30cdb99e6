#include "LevelCommands.h"

#include "core/CardController.h"

#include <ostream>

namespace pv::levels {

int RunPool(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2 || args.size() > 3) {
        PrintUsage(err);
        return 2;
    }
    const auto total = ParseInt(args[0]);
    const auto size = ParseInt(args[1]);
    const auto offset = args.size() == 3 ? ParseInt(args[2]) : std::optional<int>(0);
    if (!total || !size || !offset) {
        PrintUsage(err);
        return 2;
    }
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
