#pragma once
// The desktop's host bridge: the country is the territory of the locale (LC_ALL, LC_MESSAGES,
// then LANG), "en_US.UTF-8" -> "US"; empty when the locale names none.

#include "platform/NativeBridge.h"

#include <string>
#include <string_view>

namespace pv {

class LocaleNativeBridge final : public NativeBridge {
public:
    std::string GetCountry() override;

    // The territory of one locale name: two or three letters after '_', upper-cased; else empty.
    static std::string TerritoryOf(std::string_view locale);
};

} // namespace pv
