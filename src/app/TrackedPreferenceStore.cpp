#include "app/TrackedPreferenceStore.h"

namespace pv {

TrackedPreferenceStore::TrackedPreferenceStore(std::unique_ptr<PreferenceStore> store,
                                               std::map<std::string, PrefType> known)
    : m_store(std::move(store)), m_keys(known.begin(), known.end()) {}

int TrackedPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    return m_store->GetInt(key, defaultValue);
}
float TrackedPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return m_store->GetFloat(key, defaultValue);
}
std::string TrackedPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return m_store->GetString(key, defaultValue);
}

bool TrackedPreferenceStore::Track(bool stored, std::string_view key, PrefType type) {
    // A refused set leaves the old value, and so the old type, in place.
    if (!stored) return false;
    auto it = m_keys.find(key);
    if (it == m_keys.end())
        m_keys.emplace(std::string(key), type);
    else
        it->second = type;
    return true;
}

bool TrackedPreferenceStore::SetInt(std::string_view key, int value) {
    return Track(m_store->SetInt(key, value), key, PrefType::Int);
}
bool TrackedPreferenceStore::SetFloat(std::string_view key, float value) {
    return Track(m_store->SetFloat(key, value), key, PrefType::Float);
}
bool TrackedPreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Track(m_store->SetString(key, value), key, PrefType::String);
}

bool TrackedPreferenceStore::DeleteKey(std::string_view key) {
    if (!m_store->DeleteKey(key)) return false;
    if (auto it = m_keys.find(key); it != m_keys.end()) m_keys.erase(it);
    return true;
}

bool TrackedPreferenceStore::DeleteAll() {
    if (!m_store->DeleteAll()) return false;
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
