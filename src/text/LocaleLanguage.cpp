/*
 * Picks one of two language names from the first non-empty locale value, by its first two letters
 * in either case.
 */
#include "text/LocaleLanguage.h"

#include <cstdlib>

namespace pv {

std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* locale = nullptr;
    for (const char* candidate : {lcAll, lcMessages, lang}) {
        if (candidate && *candidate) {
            locale = candidate;
            break;
        }
    }
    // A one-letter value such as "z" is still read within bounds, since locale[1] is then its
    // terminator.
    const bool chinese =
        locale && (locale[0] == 'z' || locale[0] == 'Z') && (locale[1] == 'h' || locale[1] == 'H');
    return chinese ? "Chinese" : "English";
}

std::string LanguageFromEnvironment() {
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

} // namespace pv
