#pragma once
// The game's own piece of host-side code, reached by name from the game.

#include <string>

namespace pv {

class NativeBridge {
public:
    virtual ~NativeBridge() = default;

    // The player's country as the host knows it (an ISO 3166 code such as "US"); empty when unknown.
    virtual std::string GetCountry() = 0;
};

} // namespace pv
