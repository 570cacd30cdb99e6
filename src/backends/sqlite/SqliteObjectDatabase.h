#pragma once
// The object database on disk: database number N is the SQLite file dbN.sqlite3 (with its WAL
// companions) in the folder it was opened on. Each write is committed when it returns.
//
// Tables are STRICT, integer columns are declared INT (so the primary key never becomes the
// rowid, and records come back in insertion order), and every column is NOT NULL with 0 or ''.

#include "backends/sqlite/SqliteConnection.h"
#include "platform/ObjectDatabase.h"

#include <functional>
#include <map>
#include <memory>

namespace pv {

class SqliteObjectDatabase final : public ObjectDatabase {
public:
    SqliteObjectDatabase() = default;
    SqliteObjectDatabase(const SqliteObjectDatabase&) = delete;
    SqliteObjectDatabase& operator=(const SqliteObjectDatabase&) = delete;
    ~SqliteObjectDatabase() override;

    // "db<number>.sqlite3"
    static std::string FileName(int number);

    bool Open(const std::filesystem::path& folder, int number = 1) override;
    void Close() override;
    bool IsOpen() const override { return m_db != nullptr; }

    bool DeclareTable(const DbTableSchema& schema) override;
    bool Insert(std::string_view table, const DbRecord& record) override;
    bool Update(std::string_view table, const DbRecord& record) override;
    std::optional<std::int64_t> CountByKey(std::string_view table, const DbValue& key) override;
    std::optional<std::vector<DbRecord>> SelectAll(std::string_view table) override;
    bool DropTable(std::string_view table) override;

    bool DeleteDatabase(const std::filesystem::path& folder, int number) override;
    bool DeleteFolderContents(const std::filesystem::path& folder) override;

    // The file of the open database (empty when closed).
    std::filesystem::path File() const;

    // Whether the last Open found the file damaged and put a fresh one in its place: the damaged
    // file is kept, never deleted, beside it (DamagedFile), and every table and row that could
    // still be read from it went into the fresh one.
    bool RepairedOnOpen() const { return !m_keptAs.empty(); }
    const std::filesystem::path& DamagedFile() const { return m_keptAs; }

    enum class Lookup { Found, Missing, Failed };

private:
    // Moves the damaged `file` (damaged as `why` says) aside, opens a fresh one and reads into it
    // what can be read.
    bool Repair(const std::filesystem::path& file, const std::string& why);
    // Reads a table's layout as stored; Missing when there is no such table.
    Lookup ReadSchema(std::string_view table, DbTableSchema& schema);
    // The layout of a table for the operation `what`, from the cache or the file; logs when absent.
    const DbTableSchema* Schema(std::string_view table, const char* what);
    bool DeclareInTransaction(const DbTableSchema& schema);

    std::unique_ptr<SqliteConnection> m_db;
    std::filesystem::path m_folder;
    int m_number = -1;
    std::filesystem::path m_keptAs;
    std::map<std::string, DbTableSchema, std::less<>> m_schemas;
};

} // namespace pv
