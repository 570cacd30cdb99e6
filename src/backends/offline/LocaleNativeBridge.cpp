/*
 * Reads the country from the locale environment variables by cutting the territory out of the
 * locale name.
 */
#include "backends/offline/LocaleNativeBridge.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pv {

std::string LocaleNativeBridge::TerritoryOf(std::string_view locale) {
    const auto underscore = locale.find('_');
    if (underscore == std::string_view::npos) return {};
    std::string_view rest = locale.substr(underscore + 1);
    // Drops the encoding or modifier: "de_DE@euro" leaves "DE". With neither present the whole
    // rest is kept.
    rest = rest.substr(0, rest.find_first_of(".@"));
    if (rest.size() < 2 || rest.size() > 3 ||
        !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isalpha(c) != 0; }))
        return {};
    std::string territory(rest);
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return territory;
}

std::string LocaleNativeBridge::GetCountry() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides, even without a territory: LC_ALL=C gives an empty
        // country whatever LANG says.
        if (value && *value) return TerritoryOf(value);
    }
    return {};
}

} // namespace pv
