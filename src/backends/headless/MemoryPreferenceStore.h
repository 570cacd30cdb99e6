#pragma once
// The preference store kept in memory, for tests: the same typed semantics as the one on disk,
// and a switch that makes every write fail, to exercise the callers' handling of that.

#include "platform/PreferenceStore.h"

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace pv {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    bool SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    // While on, every setter and deletion answers false and changes nothing.
    void SetFailWrites(bool fail) { m_failWrites = fail; }
    std::size_t Size() const { return m_values.size(); }

private:
    using Value = std::variant<int, float, std::string>;
    bool Store(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> m_values;
    bool m_failWrites = false;
};

} // namespace pv
