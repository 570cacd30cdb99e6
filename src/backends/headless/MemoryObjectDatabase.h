#pragma once
// The object database kept in memory, for tests. It behaves like the one on disk: databases are
// kept per (folder, number) for the life of this object, so closing and opening again finds the
// same records, and the delete operations forget exactly what deleting the files would.
// Folders are compared by their absolute, lexically normal spelling; no file is ever touched.

#include "platform/ObjectDatabase.h"

#include <functional>
#include <map>
#include <utility>

namespace pv {

class MemoryObjectDatabase final : public ObjectDatabase {
public:
    bool Open(const std::filesystem::path& folder, int number = 1) override;
    void Close() override;
    bool IsOpen() const override { return m_open != nullptr; }

    bool DeclareTable(const DbTableSchema& schema) override;
    bool Insert(std::string_view table, const DbRecord& record) override;
    bool Update(std::string_view table, const DbRecord& record) override;
    std::optional<std::int64_t> CountByKey(std::string_view table, const DbValue& key) override;
    std::optional<std::vector<DbRecord>> SelectAll(std::string_view table) override;
    bool DropTable(std::string_view table) override;

    bool DeleteDatabase(const std::filesystem::path& folder, int number) override;
    bool DeleteFolderContents(const std::filesystem::path& folder) override;

    // While on, every write (declare, insert, update, drop) answers false and changes nothing.
    void SetFailWrites(bool fail) { m_failWrites = fail; }

private:
    struct Table {
        DbTableSchema Schema;
        std::vector<DbRecord> Records; // every column, in the schema's order, oldest first
    };
    using Tables = std::map<std::string, Table, std::less<>>;
    using Location = std::pair<std::filesystem::path, int>;

    Table* Find(std::string_view table, const char* what);
    bool WritesFail(std::string_view table, const char* what) const;

    std::map<Location, Tables> m_databases;
    Tables* m_open = nullptr;
    Location m_location;
    bool m_failWrites = false;
};

} // namespace pv
