/*
 * Keeps records in nested maps, databases by location and tables by name, with at most one
 * database open at a time. Open points m_open at a database, and the table operations work through
 * that pointer until Close. Insert and Update find the table, check the record against its schema,
 * then check the write switch, and change data only after all three pass. Keys are matched by
 * walking the records, so the cost grows with the table.
 */
#include "backends/headless/MemoryObjectDatabase.h"

#include "engine/base/Log.h"

namespace pv {
namespace {

const Logger log{"MemoryObjectDatabase"};

// Keeps log lines short when a name that has not been validated is very long.
std::string_view Shown(std::string_view name) {
    return name.substr(0, 80);
}

// Gives different spellings of a folder one map key: /tmp/a/, /tmp/./a and /tmp/b/../a all become
// /tmp/a. If no absolute path can be had, the given spelling is normalised instead.
std::filesystem::path Normal(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path normal = std::filesystem::absolute(folder, ec);
    normal = (ec ? folder : normal).lexically_normal();
    // A path that ends in a separator has no filename, and its parent path is the same folder
    // without the separator. The root is left alone.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

// Compares element by element, so /tmp/ab is not inside /tmp/a, while a folder does count as
// inside itself. The inner path comes first.
bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto ai = inner.begin();
    for (auto bi = outer.begin(); bi != outer.end(); ++bi, ++ai)
        if (ai == inner.end() || *ai != *bi) return false;
    return true;
}

DbValue DefaultOf(DbType type) {
    return type == DbType::Int ? DbValue{std::int64_t{0}} : DbValue{std::string()};
}

// Relies on each stored record holding the key column: Insert writes all columns of the schema,
// and DeclareTable fills in the added ones.
const DbValue& KeyOf(const DbTableSchema& schema, const DbRecord& stored) {
    return *stored.Find(schema.PrimaryKey);
}

} // namespace

bool MemoryObjectDatabase::Open(const std::filesystem::path& folder, int number) {
    // Closing first means that a refused Open leaves no database open, not the previous one.
    Close();
    if (number < 0 || folder.empty()) {
        log.Error("refused to open database {} in '{}'", number, folder.string());
        return false;
    }
    m_location = {Normal(folder), number};
    // The first use of a location creates an empty database. Map elements stay where they are when
    // others are added or erased, so the pointer holds until this entry itself is erased.
    m_open = &m_databases[m_location];
    return true;
}

void MemoryObjectDatabase::Close() {
    m_open = nullptr;
}

bool MemoryObjectDatabase::WritesFail(std::string_view table, const char* what) const {
    if (!m_failWrites) return false;
    log.Error("cannot {} {}: writes are switched off", what, Shown(table));
    return true;
}

// Looks up a table of the open database, or logs the reason and gives null. `what` is the verb
// phrase for that log line. The name is shortened only until it has passed validation.
MemoryObjectDatabase::Table* MemoryObjectDatabase::Find(std::string_view table, const char* what) {
    if (!m_open) {
        log.Error("cannot {} {}: the database is not open", what, Shown(table));
        return nullptr;
    }
    if (!IsValidDbName(table)) {
        log.Error("cannot {}: invalid table name '{}'", what, Shown(table));
        return nullptr;
    }
    const auto it = m_open->find(table);
    if (it != m_open->end()) return &it->second;
    log.Error("cannot {} {}: no such table", what, table);
    return nullptr;
}

bool MemoryObjectDatabase::DeclareTable(const DbTableSchema& schema) {
    if (!m_open) {
        log.Error("cannot declare {}: the database is not open", Shown(schema.Name));
        return false;
    }
    if (const std::string problem = DbSchemaProblem(schema); !problem.empty()) {
        log.Error("cannot declare table '{}': {}", Shown(schema.Name), problem);
        return false;
    }
    // Checked before the lookup, so declaring an unchanged table again also fails while writes are
    // off.
    if (WritesFail(schema.Name, "declare")) return false;
    const auto it = m_open->find(schema.Name);
    if (it == m_open->end()) {
        m_open->emplace(schema.Name, Table{schema, {}});
        return true;
    }
    Table& table = it->second;
    if (!DbSchemaExtends(table.Schema, schema)) {
        log.Error("table {} is stored with other columns or another key than declared; left as it is",
                  schema.Name);
        return false;
    }
    // Must run before the stored schema is replaced, because the old column count is the starting
    // point. With 2 columns stored and 3 declared, only index 2 is visited, and each record gets
    // that column's default at its end, which keeps schema order.
    for (std::size_t i = table.Schema.Columns.size(); i < schema.Columns.size(); ++i)
        for (auto& record : table.Records)
            record.Fields.push_back({schema.Columns[i].Name, DefaultOf(schema.Columns[i].Type)});
    table.Schema = schema;
    return true;
}

bool MemoryObjectDatabase::Insert(std::string_view name, const DbRecord& record) {
    Table* table = Find(name, "insert into");
    if (!table) return false;
    if (const std::string problem = DbRecordProblem(table->Schema, record); !problem.empty()) {
        log.Error("cannot insert into {}: {}", name, problem);
        return false;
    }
    if (WritesFail(name, "insert into")) return false;
    // Relies on the check above having refused a record without its key.
    const DbValue& key = *record.Find(table->Schema.PrimaryKey);
    for (const auto& stored : table->Records)
        if (KeyOf(table->Schema, stored) == key) {
            log.Error("cannot insert into {}: a record with that key exists", name);
            return false;
        }
    // The stored record follows the schema's column order whatever order the caller used, and
    // columns not given get their defaults.
    DbRecord full;
    for (const auto& column : table->Schema.Columns) {
        const DbValue* given = record.Find(column.Name);
        full.Fields.push_back({column.Name, given ? *given : DefaultOf(column.Type)});
    }
    table->Records.push_back(std::move(full));
    return true;
}

bool MemoryObjectDatabase::Update(std::string_view name, const DbRecord& record) {
    Table* table = Find(name, "update");
    if (!table) return false;
    if (const std::string problem = DbRecordProblem(table->Schema, record); !problem.empty()) {
        log.Error("cannot update {}: {}", name, problem);
        return false;
    }
    if (WritesFail(name, "update")) return false;
    const DbValue& key = *record.Find(table->Schema.PrimaryKey);
    for (auto& stored : table->Records)
        if (KeyOf(table->Schema, stored) == key) {
            // Only the fields given are written, so a partial record leaves the other columns as
            // they were.
            for (const auto& field : record.Fields)
                stored.Set(field.Name, field.Value);
            return true;
        }
    log.Error("cannot update {}: no record has that key", name);
    return false;
}

// An absent key gives 0, while a closed database, an unknown table or a key of the wrong type
// gives none. Since Insert refuses duplicates, the count is 0 or 1.
std::optional<std::int64_t> MemoryObjectDatabase::CountByKey(std::string_view name, const DbValue& key) {
    Table* table = Find(name, "count in");
    if (!table) return std::nullopt;
    if (table->Schema.FindColumn(table->Schema.PrimaryKey)->Type != DbTypeOf(key)) {
        log.Error("cannot count in {}: the key has the wrong type", name);
        return std::nullopt;
    }
    std::int64_t count = 0;
    for (const auto& stored : table->Records)
        count += KeyOf(table->Schema, stored) == key ? 1 : 0;
    return count;
}

std::optional<std::vector<DbRecord>> MemoryObjectDatabase::SelectAll(std::string_view name) {
    Table* table = Find(name, "read");
    if (!table) return std::nullopt;
    // Hands out a copy, so changing the result does not touch the table. A table without records
    // gives an empty list, not none.
    return table->Records;
}

bool MemoryObjectDatabase::DropTable(std::string_view name) {
    if (!m_open || !IsValidDbName(name)) {
        log.Error("cannot drop '{}': {}", Shown(name),
                  m_open ? "invalid table name" : "the database is not open");
        return false;
    }
    if (WritesFail(name, "drop")) return false;
    // Dropping a table that does not exist succeeds; Find is not used because it would log that as
    // an error.
    if (auto it = m_open->find(name); it != m_open->end()) m_open->erase(it);
    return true;
}

bool MemoryObjectDatabase::DeleteDatabase(const std::filesystem::path& folder, int number) {
    if (number < 0 || folder.empty()) {
        log.Error("refused to delete database {} in '{}'", number, folder.string());
        return false;
    }
    const Location location{Normal(folder), number};
    // The open database must be closed before its entry is erased, or m_open would dangle.
    // Deleting an unknown location still answers true.
    if (m_open && m_location == location) Close();
    m_databases.erase(location);
    return true;
}

bool MemoryObjectDatabase::DeleteFolderContents(const std::filesystem::path& folder) {
    const std::filesystem::path outer = Normal(folder);
    // A root folder would match every location below it, so it is refused.
    if (folder.empty() || outer == outer.root_path()) {
        log.Error("refused to empty the folder '{}'", folder.string());
        return false;
    }
    if (m_open && IsInside(m_location.first, outer)) Close();
    for (auto it = m_databases.begin(); it != m_databases.end();) {
        // Emptying /tmp/a forgets databases in /tmp/a and /tmp/a/b but keeps those in /tmp/ab.
        // erase returns the next entry, so the iterator is advanced only in the other branch.
        if (IsInside(it->first.first, outer))
            it = m_databases.erase(it);
        else
            ++it;
    }
    return true;
}

} // namespace pv
