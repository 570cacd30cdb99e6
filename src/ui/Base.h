#pragma once
// The common root of the game's own components. It adds nothing yet; it marks a component as ours
// rather than the engine's, so shared behaviour has one place to go when it is needed.

#include "engine/scene/Component.h"

namespace pv {

class Base : public Component {};

} // namespace pv
