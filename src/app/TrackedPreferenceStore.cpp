#include "app/TrackedPreferenceStore.h"

namespace pv {

TrackedPreferenceStore::TrackedPreferenceStore(std::unique_ptr<PreferenceStore> store,
                                               std::map<std::string, PrefType> known)
    : m_store(std::move(store)), m_keys(known.begin(), known.end()) {}

template <class T>
const std::optional<TrackedPreferenceStore::Value>*
TrackedPreferenceStore::Remembered(std::string_view key) const {
    const auto it = m_cache.find(key);
    if (it == m_cache.end()) return nullptr;
    if (it->second && !std::holds_alternative<T>(*it->second)) return nullptr;
    return &it->second;
}

bool TrackedPreferenceStore::HasKey(std::string_view key) const {
    if (const auto it = m_cache.find(key); it != m_cache.end()) return it->second.has_value();
    const bool has = m_store->HasKey(key);
    // Only absence is remembered here: the value's type is not known until it is read.
    if (!has) m_cache.emplace(std::string(key), std::nullopt);
    return has;
}

int TrackedPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    if (const auto* known = Remembered<int>(key)) return *known ? std::get<int>(**known) : defaultValue;
    if (!HasKey(key)) return defaultValue;
    const int value = m_store->GetInt(key, defaultValue);
    m_cache[std::string(key)] = Value{value};
    return value;
}

float TrackedPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    if (const auto* known = Remembered<float>(key)) return *known ? std::get<float>(**known) : defaultValue;
    if (!HasKey(key)) return defaultValue;
    const float value = m_store->GetFloat(key, defaultValue);
    m_cache[std::string(key)] = Value{value};
    return value;
}

std::string TrackedPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    if (const auto* known = Remembered<std::string>(key))
        return *known ? std::get<std::string>(**known) : std::string(defaultValue);
    if (!HasKey(key)) return std::string(defaultValue);
    std::string value = m_store->GetString(key, defaultValue);
    m_cache[std::string(key)] = Value{value};
    return value;
}

bool TrackedPreferenceStore::Track(bool stored, std::string_view key, PrefType type, Value value) {
    if (!stored) {
        // A refused set leaves the old value, and so the old type, in place; what the store now
        // holds is asked again next time.
        if (const auto it = m_cache.find(key); it != m_cache.end()) m_cache.erase(it);
        return false;
    }
    auto it = m_keys.find(key);
    if (it == m_keys.end())
        m_keys.emplace(std::string(key), type);
    else
        it->second = type;
    m_cache[std::string(key)] = std::move(value);
    return true;
}

bool TrackedPreferenceStore::SetInt(std::string_view key, int value) {
    return Track(m_store->SetInt(key, value), key, PrefType::Int, Value{value});
}
bool TrackedPreferenceStore::SetFloat(std::string_view key, float value) {
    return Track(m_store->SetFloat(key, value), key, PrefType::Float, Value{value});
}
bool TrackedPreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Track(m_store->SetString(key, value), key, PrefType::String, Value{std::string(value)});
}

bool TrackedPreferenceStore::DeleteKey(std::string_view key) {
    const bool deleted = m_store->DeleteKey(key);
    // Whether or not it went, the store is asked again next time.
    if (const auto it = m_cache.find(key); it != m_cache.end()) m_cache.erase(it);
    if (!deleted) return false;
    if (auto it = m_keys.find(key); it != m_keys.end()) m_keys.erase(it);
    return true;
}

bool TrackedPreferenceStore::DeleteAll() {
    const bool deleted = m_store->DeleteAll();
    m_cache.clear();
    if (!deleted) return false;
    m_keys.clear();
    return true;
}

std::map<std::string, TrackedPreferenceStore::Value> TrackedPreferenceStore::Snapshot() const {
    std::map<std::string, Value> values;
    for (const auto& [key, type] : m_keys) {
        if (!m_store->HasKey(key)) continue;
        switch (type) {
        case PrefType::Int:
            values.emplace(key, m_store->GetInt(key));
            break;
        case PrefType::Float:
            values.emplace(key, m_store->GetFloat(key));
            break;
        case PrefType::String:
            values.emplace(key, m_store->GetString(key));
            break;
        }
    }
    return values;
}

} // namespace pv
