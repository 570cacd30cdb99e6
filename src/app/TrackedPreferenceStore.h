#pragma once
// A preference store that also knows its keys and the type of each value, so a QA run can list
// every preference the game holds. The store underneath does not enumerate; the keys it already
// held when the game started are handed in, and every later set and delete is followed here.
//
// It also remembers what it read and wrote, so the game's many reads of the same few values (the
// tile set, asked by every tile as it is made) cost no database statement after the first. The
// store underneath must only be written through this one.

#include "platform/PreferenceStore.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace pv {

enum class PrefType { Int, Float, String };

class TrackedPreferenceStore final : public PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    TrackedPreferenceStore(std::unique_ptr<PreferenceStore> store, std::map<std::string, PrefType> known);

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    bool SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    // Every key with its current value, in key order.
    std::map<std::string, Value> Snapshot() const;

private:
    bool Track(bool stored, std::string_view key, PrefType type, Value value);
    // The remembered value of `key` when it is remembered as absent or as a T; null otherwise (the
    // store then answers).
    template <class T> const std::optional<Value>* Remembered(std::string_view key) const;

    std::unique_ptr<PreferenceStore> m_store;
    std::map<std::string, PrefType, std::less<>> m_keys;
    // Key -> its value as last read or written; an empty value: known to be absent.
    mutable std::map<std::string, std::optional<Value>, std::less<>> m_cache;
};

} // namespace pv
