#pragma once
// The player's key-value store: small typed values under string keys that outlive the process.
//
// Values are typed: a key holds an int, a float or a string, and a getter of another type answers
// its default, exactly as if the key were absent (HasKey still answers true). A setter replaces the
// key's value and its type. Keys are arbitrary byte strings, compared byte for byte.
//
// A setter that answers true has made its value durable: a crash of the process right after it
// returns loses nothing. A setter that answers false stored nothing and left the old value in place.

#include <string>
#include <string_view>

namespace pv {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;

    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual bool SetInt(std::string_view key, int value) = 0;

    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    // A NaN is refused (answers false): no tuned value of the game is ever meant to be one.
    virtual bool SetFloat(std::string_view key, float value) = 0;

    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;

    // Both answer true when the key (or every key) is gone afterwards, also when it never existed.
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;
};

} // namespace pv
