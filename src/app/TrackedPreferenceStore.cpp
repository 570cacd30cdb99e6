/*
 * Puts a caching layer that can hold back writes over another preference store. Reads go through
 * Read, which looks at the held-back writes first, then the cache, then the store, and remembers
 * what the store answered. Sets and single-key deletes, other than a NaN float, go through Put,
 * which updates the key list and the cache and then drops or records a held-back write, depending
 * on the store's answer. A write that gets through sets off Flush for the rest, and SetFailing
 * reports each change between the two states.
 */
#include "app/TrackedPreferenceStore.h"

#include "engine/base/Log.h"

#include <cmath>
#include <vector>

namespace pv {
namespace {

const Logger kLog{"TrackedPreferenceStore"};

PrefType TypeOf(const std::variant<std::monostate, int, float, std::string>& value) {
    if (std::holds_alternative<int>(value)) return PrefType::Int;
    if (std::holds_alternative<float>(value)) return PrefType::Float;
    return PrefType::String;
}

} // namespace

TrackedPreferenceStore::TrackedPreferenceStore(std::unique_ptr<PreferenceStore> store,
                                               std::map<std::string, PrefType> known)
    : m_store(std::move(store)), m_keys(known.begin(), known.end()) {}

TrackedPreferenceStore::Stored TrackedPreferenceStore::Probe(std::string_view key) const {
    // The two defaults differ, so equal answers mean the store ignored them. With text under the
    // key, the int reads give 0 and 1 and the float reads 0.0 and 1.0, both unequal, and the
    // string reads agree. If no pair agrees, the result is monostate and each typed getter falls
    // back to its caller's default.
    if (const int a = m_store->GetInt(key, 0); a == m_store->GetInt(key, 1)) return a;
    if (const float a = m_store->GetFloat(key, 0.0f); a == m_store->GetFloat(key, 1.0f)) return a;
    if (std::string a = m_store->GetString(key, {}); a == m_store->GetString(key, "x")) return a;
    return std::monostate{};
}

const std::optional<TrackedPreferenceStore::Stored>&
TrackedPreferenceStore::Read(std::string_view key) const {
    if (const auto it = m_pending.find(key); it != m_pending.end()) return it->second;
    if (const auto it = m_cache.find(key); it != m_cache.end()) return it->second;
    std::optional<Stored> value;
    if (m_store->HasKey(key)) value = Probe(key);
    // An absent key is remembered too, as an empty optional. The returned reference points into a
    // map node, so it survives later insertions but not the erasing of that key or a DeleteAll.
    return m_cache.emplace(std::string(key), std::move(value)).first->second;
}

bool TrackedPreferenceStore::HasKey(std::string_view key) const {
    return Read(key).has_value();
}

int TrackedPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto& value = Read(key);
    const int* stored = value ? std::get_if<int>(&*value) : nullptr;
    return stored ? *stored : defaultValue;
}

float TrackedPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto& value = Read(key);
    const float* stored = value ? std::get_if<float>(&*value) : nullptr;
    return stored ? *stored : defaultValue;
}

std::string TrackedPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto& value = Read(key);
    const std::string* stored = value ? std::get_if<std::string>(&*value) : nullptr;
    return stored ? *stored : std::string(defaultValue);
}

bool TrackedPreferenceStore::Write(std::string_view key, const std::optional<Stored>& value) {
    if (!value) return m_store->DeleteKey(key);
    if (const int* i = std::get_if<int>(&*value)) return m_store->SetInt(key, *i);
    if (const float* f = std::get_if<float>(&*value)) return m_store->SetFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&*value)) return m_store->SetString(key, *s);
    return false;
}

bool TrackedPreferenceStore::Put(std::string_view key, std::optional<Stored> value) {
    const bool stored = Write(key, value);
    if (value)
        m_keys.insert_or_assign(std::string(key), TypeOf(*value));
    else if (const auto it = m_keys.find(key); it != m_keys.end())
        m_keys.erase(it);
    if (stored) {
        // The older held-back value for this key must go before Flush runs, or Flush would write
        // it over the newer one just stored.
        if (const auto it = m_pending.find(key); it != m_pending.end()) m_pending.erase(it);
        m_cache.insert_or_assign(std::string(key), std::move(value));
        // One accepted write suggests the store has recovered, so the others are tried now. The
        // true returned below speaks for this key only, even if Flush is refused again.
        Flush();
        return true;
    }
    // The game goes on with what it wrote; the store gets it with the next write it takes.
    m_cache.insert_or_assign(std::string(key), value);
    // Recorded before SetFailing, so a listener that calls Failing() already gets true.
    m_pending.insert_or_assign(std::string(key), std::move(value));
    SetFailing(true);
    return false;
}

void TrackedPreferenceStore::Flush() {
    if (m_pending.empty()) {
        SetFailing(false);
        return;
    }
    std::vector<std::string> written;
    for (const auto& [key, value] : m_pending) {
        // Leaving here erases nothing: if a and b go through and c is refused, all three stay held
        // back, and a later pass writes a and b again with the same values.
        if (!Write(key, value)) return; // still refused: the rest waits for the next write too
        written.push_back(key);
    }
    for (const auto& key : written)
        m_pending.erase(key);
    SetFailing(false);
}

bool TrackedPreferenceStore::Retry() {
    Flush();
    return m_pending.empty();
}

void TrackedPreferenceStore::SetFailing(bool failing) {
    // The log and the listener hear of changes only, not of each refused write.
    if (failing == m_failing) return;
    m_failing = failing;
    if (failing)
        kLog.Error("the preference store refuses writes; the game keeps its values and writes them "
                   "when it can");
    else
        kLog.Debug("the preference store takes writes again; every held-back value is written");
    if (m_listener) m_listener(failing);
}

bool TrackedPreferenceStore::SetInt(std::string_view key, int value) {
    return Put(key, Stored{value});
}

bool TrackedPreferenceStore::SetFloat(std::string_view key, float value) {
    // A NaN is no value of the game: the store refuses it (and says so), and it is not kept for later.
    if (std::isnan(value)) return m_store->SetFloat(key, value);
    return Put(key, Stored{value});
}

bool TrackedPreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Put(key, Stored{std::string(value)});
}

bool TrackedPreferenceStore::DeleteKey(std::string_view key) {
    return Put(key, std::nullopt);
}

bool TrackedPreferenceStore::DeleteAll() {
    const bool deleted = m_store->DeleteAll();
    // Whether or not it went, the store is asked again next time.
    m_cache.clear();
    // After a refusal the key list and the held-back writes stay, so Read still answers with the
    // held-back values and Snapshot still lists the keys.
    if (!deleted) return false;
    m_keys.clear();
    m_pending.clear();
    SetFailing(false);
    return true;
}

std::map<std::string, TrackedPreferenceStore::Value> TrackedPreferenceStore::Snapshot() const {
    std::map<std::string, Value> values;
    for (const auto& entry : m_keys) {
        const auto& value = Read(entry.first);
        // Keys without a value are left out, and so are those holding monostate, which matches
        // none of the branches below.
        if (!value) continue;
        if (const int* i = std::get_if<int>(&*value))
            values.emplace(entry.first, *i);
        else if (const float* f = std::get_if<float>(&*value))
            values.emplace(entry.first, *f);
        else if (const std::string* s = std::get_if<std::string>(&*value))
            values.emplace(entry.first, *s);
    }
    return values;
}

} // namespace pv
