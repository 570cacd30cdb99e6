#pragma once
// What both SQLite stores do with a damaged file: move it aside under a name of its own (never
// deleting it: it is the player's, and support may want it), then read what can still be read from
// a working copy of it into the fresh file that takes its place.
//
//     const auto kept = SqliteSalvage::SetAside(file, error);          // prefs.sqlite3.damaged-<time>
//     SqliteSalvage copy(kept);                                        // a scratch copy, gone after
//     copy.CopyRows(fresh, "prefs", {"key", "value"}, "key");

#include "backends/sqlite/SqliteConnection.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class SqliteSalvage {
public:
    // Renames `file` and its -wal, -shm and -journal companions to `file`.damaged-<UTC time>
    // (with a number after it when that name is taken), the companions keeping their endings so
    // that SQLite still reads them together. Answers the new name of the file, or empty (with
    // `error`) when it could not be moved; then nothing was moved.
    static std::filesystem::path SetAside(const std::filesystem::path& file, std::string& error);

    // Opens a scratch copy of the file set aside at `kept` (with its write-ahead log), so reading
    // it changes nothing of what was kept. The copy goes when this object does.
    explicit SqliteSalvage(const std::filesystem::path& kept);
    ~SqliteSalvage();
    SqliteSalvage(const SqliteSalvage&) = delete;
    SqliteSalvage& operator=(const SqliteSalvage&) = delete;

    // The copy, or null when not even its header can be read.
    SqliteConnection* Source() const { return m_source.get(); }

    // Copies every row of `table` that can still be read into the same columns of `into`'s table
    // of that name (rows already there stay): first front to back until the damage, then back to
    // front by `backwardsBy` (the rowid, or the key of a table without one), so only the damaged
    // pages are lost. Names must be plain identifiers the caller has checked. Answers the rows
    // copied; `complete` tells whether the whole table could be read.
    std::size_t CopyRows(SqliteConnection& into, std::string_view table,
                         const std::vector<std::string>& columns, std::string_view backwardsBy,
                         bool& complete);

private:
    std::filesystem::path m_copy;
    std::unique_ptr<SqliteConnection> m_source;
};

} // namespace pv
