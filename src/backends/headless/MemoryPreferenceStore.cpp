/*
 * Holds each preference as a variant in a map, so a key remembers the type it was last stored
 * with. Getters return the caller's default when the key is missing or holds another type; nothing
 * is converted. The setters share Store, which checks the write switch, while the deletions check
 * it themselves.
 */
#include "backends/headless/MemoryPreferenceStore.h"

#include "engine/base/Log.h"

#include <cmath>

namespace pv {
namespace {

const Logger log{"MemoryPreferenceStore"};

std::string_view Shown(std::string_view key) {
    return key.substr(0, 80);
}

} // namespace

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = m_values.find(key);
    const int* value = it == m_values.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = m_values.find(key);
    // get_if gives null on a type mismatch, so after SetInt with 3, asking for a float with
    // default 1.5 answers 1.5.
    const float* value = it == m_values.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = m_values.find(key);
    const std::string* value = it == m_values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

bool MemoryPreferenceStore::Store(std::string_view key, Value value) {
    if (m_failWrites) {
        log.Error("cannot set {}: writes are switched off", Shown(key));
        return false;
    }
    // Overwriting replaces the type along with the value. The lookup works on the view directly,
    // and a string key is built only for a new entry.
    if (auto it = m_values.find(key); it != m_values.end())
        it->second = std::move(value);
    else
        m_values.emplace(std::string(key), std::move(value));
    return true;
}

bool MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    return Store(key, value);
}

bool MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    // Tested ahead of the write switch; infinities pass and are stored.
    if (std::isnan(value)) {
        log.Error("refused NaN for key {}; the old value stays", Shown(key));
        return false;
    }
    return Store(key, value);
}

bool MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    // The text is copied, so the caller's view need not outlive the call.
    return Store(key, std::string(value));
}

bool MemoryPreferenceStore::DeleteKey(std::string_view key) {
    if (m_failWrites) {
        log.Error("cannot delete {}: writes are switched off", Shown(key));
        return false;
    }
    // Deleting a missing key still answers true.
    if (auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    return true;
}

bool MemoryPreferenceStore::DeleteAll() {
    if (m_failWrites) {
        log.Error("cannot delete all keys: writes are switched off");
        return false;
    }
    m_values.clear();
    return true;
}

} // namespace pv
