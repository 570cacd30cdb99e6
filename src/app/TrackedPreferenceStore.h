#pragma once
// A preference store that also knows its keys and the type of each value, so a QA run can list
// every preference the game holds. The store underneath does not enumerate; the keys it already
// held when the game started are handed in, and every later set and delete is followed here.
//
// It also remembers what it read and wrote, so the game's many reads of the same few values (the
// tile set, asked by every tile as it is made) cost no database statement after the first. What it
// remembers is the value as stored, with its own type: a key holding text read as an int answers
// the caller's default every time, so the reader can tell it from a stored number and say so.
//
// A write the store refuses (a full disk) is kept here: the game reads the value it wrote, and the
// value is written as soon as the store takes a write again. The setter still answers false, since
// nothing was made durable. The store underneath must only be written through this one.

#include "platform/PreferenceStore.h"

#include <functional>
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
    // Told true when writes start failing, false when the store takes them again and everything
    // held back has been written.
    using SavingListener = std::function<void(bool failing)>;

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

    void SetSavingListener(SavingListener listener) { m_listener = std::move(listener); }
    // Whether some written value is held back because the store refused it.
    bool Failing() const { return !m_pending.empty(); }
    // Tries the held-back writes again (the game may write nothing for a while once the disk has
    // room again); answers whether nothing is held back any more.
    bool Retry();

private:
    // The value under `key` as the store holds it (with writes held back laid over it); none when
    // the key is absent.
    // A stored value; monostate: present, but of no type the game reads (a blob written by hand).
    using Stored = std::variant<std::monostate, int, float, std::string>;
    const std::optional<Stored>& Read(std::string_view key) const;
    // Asks the store which type the value under a present key has, by reading it twice with two
    // different defaults: only the stored type answers the same both times.
    Stored Probe(std::string_view key) const;
    // Writes `value` (none: deletes) to the store; answers whether it took it.
    bool Write(std::string_view key, const std::optional<Stored>& value);
    // Sets `key` to `value` here and in the store, holding it back when the store refuses.
    bool Put(std::string_view key, std::optional<Stored> value);
    // Writes what was held back; tells the listener when nothing is left.
    void Flush();
    void SetFailing(bool failing);

    std::unique_ptr<PreferenceStore> m_store;
    std::map<std::string, PrefType, std::less<>> m_keys;
    // Key -> its value as last read or written; an empty value: known to be absent.
    mutable std::map<std::string, std::optional<Stored>, std::less<>> m_cache;
    // Writes the store refused, in key order; an empty value: a refused delete.
    std::map<std::string, std::optional<Stored>, std::less<>> m_pending;
    bool m_failing = false;
    SavingListener m_listener;
};

} // namespace pv
