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

    // What opening found, for the caller to tell the player.
    struct OpenReport {
        bool repaired = false;        // the file was damaged and a fresh one took its place
        std::filesystem::path keptAs; // where the damaged file now is
        std::size_t salvaged = 0;     // keys read from it into the fresh file
        bool complete = false;        // whether every key of it could be read
    };

    // Opens or creates <dataFolder>/prefs.sqlite3 (0600). A damaged file (not a database, or one
    // that fails SQLite's quick check) is moved aside, never deleted, and every key that can still
    // be read from it goes into a fresh file. Answers nullptr (and logs why) when the folder is
    // missing or no file can be used there.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataFolder,
                                                       OpenReport* report = nullptr);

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
    // Opens the file as it is; `damaged` tells whether a failure was the file's own damage.
    static std::unique_ptr<SqlitePreferenceStore> OpenFile(const std::filesystem::path& file, bool& damaged,
                                                           std::string& why);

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
