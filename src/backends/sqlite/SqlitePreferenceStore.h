#pragma once
// The preference store on disk: one SQLite file in the data folder. Every setter is its own
// committed transaction, so a value a setter has answered true for survives a kill at any moment.
//
// Each value keeps its SQLite storage class (INTEGER, REAL or TEXT) in an untyped column; that
// class is the value's type, so an int read back as a float answers the float default.

#include "backends/sqlite/SqliteConnection.h"
#include "platform/PreferenceStore.h"

#include <filesystem>
#include <memory>

namespace pv {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens or creates <dataFolder>/prefs.sqlite3. Answers nullptr (and logs why) when the folder is
    // missing or the file cannot be used; a damaged file is left untouched for the player to keep.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataFolder);

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    bool SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    const std::filesystem::path& File() const { return m_file; }

private:
    SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<SqliteConnection> db);

    enum class Found { Missing, Value, Failed };
    // Runs the read statement for `key`; on Value the row is current until the statement is reset.
    Found Find(std::string_view key) const;
    bool Store(std::string_view key, const char* action, SqliteStatement& statement, bool bound);

    std::filesystem::path m_file;
    std::unique_ptr<SqliteConnection> m_db;
    // Reads change the statements' cursor, not the store, so const readers may step them.
    mutable SqliteStatement m_select;
    SqliteStatement m_upsert;
    SqliteStatement m_delete;
    SqliteStatement m_deleteAll;
};

} // namespace pv
