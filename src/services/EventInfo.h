#pragma once
// What one raise of an event carries to its listeners. The bus makes one per dispatch and keeps it
// until the last listener has returned.
//
// Values are std::any: the bus carries whatever the raiser hands it and the listener that knows
// the event knows the type (std::any_cast). A closed variant would have to name every type any
// event might ever carry; an empty any is the "no value" every game event is raised with.

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace pv {

struct EventInfo {
    std::string Name;
    // Raised with one value; empty when raised with a list.
    std::any Value;
    // Raised with a list: its elements in order. Absent when raised with one value.
    std::optional<std::vector<std::any>> ValueList;
};

} // namespace pv
