#pragma once
// A preference store that also knows its keys and the type of each value, so a QA run can list
// every preference the game holds. The store underneath does not enumerate; the keys it already
// held when the game started are handed in, and every later set and delete is followed here.

#include "platform/PreferenceStore.h"

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace pv {

enum class PrefType { Int, Float, String };

class TrackedPreferenceStore final : public PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    TrackedPreferenceStore(std::unique_ptr<PreferenceStore> store, std::map<std::string, PrefType> known);

    bool HasKey(std::string_view key) const override { return m_store->HasKey(key); }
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
    bool Track(bool stored, std::string_view key, PrefType type);

    std::unique_ptr<PreferenceStore> m_store;
    std::map<std::string, PrefType, std::less<>> m_keys;
};

} // namespace pv
