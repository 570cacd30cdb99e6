#pragma once
// Typed access to the preference store: booleans, date-times, string lists, cash amounts and
// times as text, on top of the store's ints, floats and strings.
//
// The store is handed in once by whoever builds the game (SetStore). Without one, or when a read
// fails, every getter answers its default and every setter answers false, so the game plays on
// with fresh values. A value of the wrong shape (text where a number was due, a date that does not
// parse) also reads as the default; each such key is reported once per store in the log.
//
// Setters answer true when the value is durable.

#include "engine/base/DateTime.h"
#include "engine/base/Decimal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class PreferenceStore;

class PlayerPrefsUtil {
public:
    // What string lists are joined with; every stored element is followed by one.
    static constexpr char s_listSeparator = '\n';

    // Not owned; must outlive its use here. nullptr leaves the game without a store.
    static void SetStore(PreferenceStore* store);
    static PreferenceStore* Store();

    static bool Exists(std::string_view key);

    static std::string GetString(std::string_view key, std::string_view defalutStr = {});
    static bool SetString(std::string_view key, std::string_view value);

    // The text under the key, "1" or "0" standing in for an absent one; true only for "1".
    static bool GetBool(std::string_view key, bool value);
    static bool SetBool(std::string_view key, bool value);

    static int GetInt(std::string_view key, int defaultNum = 0);
    static bool SetInt(std::string_view key, int value);

    static float GetFloat(std::string_view key, float defaultNum = 0.0f);
    static bool SetFloat(std::string_view key, float value);

    // Kept in the round-trip text form of DateTime (ISO 8601 UTC with seven fraction digits).
    static DateTime GetDateTime(std::string_view key);
    static DateTime GetDateTime(std::string_view key, DateTime dateTime);
    static bool SetDateTime(std::string_view key);
    static bool SetDateTime(std::string_view key, DateTime dateTime);

    static std::vector<std::string> GetStringList(std::string_view key);
    // An element holding the separator would come back as two, so such a list is refused whole.
    static bool SetStringList(std::string_view key, const std::vector<std::string>& list);

    // Cash amounts, as the decimal's text ("12.30").
    static Decimal GetDecimal(std::string_view key, const Decimal& defaultValue = {});
    static bool SetDecimal(std::string_view key, const Decimal& value);

    // 64-bit whole numbers as decimal text: how the game keeps Unix times in seconds.
    static std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue = 0);
    static bool SetInt64(std::string_view key, std::int64_t value);

    // Forgets every key.
    static bool Clear();
};

} // namespace pv
