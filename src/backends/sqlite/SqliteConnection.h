#pragma once
// The SQLite plumbing both of our SQLite stores share: one connection in WAL mode (a rollback
// journal in the browser) with synchronous=NORMAL (a commit survives a killed process; only a power
// cut may drop the last few, and never corrupts the file), and prepared statements that bind every
// value as a parameter.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

class SqliteStatement {
public:
    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* statement) : m_statement(statement) {}
    SqliteStatement(SqliteStatement&& other) noexcept : m_statement(other.m_statement) {
        other.m_statement = nullptr;
    }
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    explicit operator bool() const { return m_statement != nullptr; }

    // Parameters count from 1. Each answers the SQLite result code.
    int Bind(int index, std::int64_t value);
    int Bind(int index, double value);
    int BindText(int index, std::string_view value);
    int BindBlob(int index, std::string_view bytes);
    // Binds a copy of column `column` of the current row of `from`, with its own storage class.
    int BindColumn(int index, const SqliteStatement& from, int column);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Makes the statement ready to run again and drops its bindings.
    void Reset();

    int ColumnType(int index) const;
    std::int64_t ColumnInt(int index) const;
    double ColumnDouble(int index) const;
    std::string ColumnText(int index) const;

private:
    sqlite3_stmt* m_statement = nullptr;
};

class SqliteConnection {
public:
    // Opens (creating when missing, 0600) the database file and sets WAL mode and
    // synchronous=NORMAL; its -wal and -shm companions take the file's rights. Answers nullptr,
    // with the reason in `error` and SQLite's result code in `code`, when the file cannot be opened
    // or is not a database; such a file is left exactly as it was.
    static std::unique_ptr<SqliteConnection> Open(const std::filesystem::path& file, std::string& error,
                                                  int* code = nullptr);
    // Opens an existing file as it is, for reading what it still holds: no pragmas, no creation.
    static std::unique_ptr<SqliteConnection> OpenAsIs(const std::filesystem::path& file, std::string& error);

    // Whether the result code says the file is damaged (not a database, or corrupt) rather than
    // out of reach (missing rights, a full disk, a lock).
    static bool IsDamage(int code);
    // SQLite's own quick check of every page; false (with what it found) when the file is damaged.
    bool QuickCheck(std::string& problem);
    // Open and then the quick check, as every store opens its file: nullptr with the reason in
    // `why` when that fails, and `damaged` telling a damaged file from one out of reach.
    static std::unique_ptr<SqliteConnection> OpenChecked(const std::filesystem::path& file, bool& damaged,
                                                         std::string& why);

    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    // Runs statements without parameters (schema and pragmas). Answers the SQLite result code.
    int Exec(const std::string& sql);
    // An empty statement when the text does not compile; ErrorMessage() tells why.
    SqliteStatement Prepare(std::string_view sql);
    // Rows changed by the last insert, update or delete.
    int Changes() const;
    std::string ErrorMessage() const;
    // The extended result code of the last failed call.
    int ErrorCode() const;
    sqlite3* Handle() const { return m_db; }

private:
    explicit SqliteConnection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db = nullptr;
};

// `name` inside double quotes, for names already checked to be plain identifiers.
std::string SqliteQuoted(std::string_view name);

} // namespace pv
