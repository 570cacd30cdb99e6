#pragma once
// The bus's callback: takes the event record, returns nothing, and is identified by its owner and
// method so the owner can take it out again with a freshly made one.

#include "services/Delegate.h"
#include "services/EventInfo.h"

namespace pv {

using EventDelegateCallback = Delegate<void(const EventInfo&)>;

} // namespace pv
