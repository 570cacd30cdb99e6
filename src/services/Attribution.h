#pragma once
// Where an install came from, in four words. Kept for the attribution server's own records; the
// game reads the preference keys of SessionManager instead.

#include <string>

namespace pv {

struct Attribution {
    std::string install_network;
    std::string install_site;
    std::string timestamp;
    std::string country;
};

} // namespace pv
