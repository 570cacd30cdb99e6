/*
 * Keeps typed records in numbered SQLite files, with one STRICT table per record layout. Open
 * comes first: a damaged file is moved aside and its readable rows are copied into a fresh one,
 * while a file that is merely out of reach is left alone. DeclareTable creates or extends a table
 * and caches its layout; inserting, updating, counting and selecting fetch that layout through
 * Schema, which reads it from the file on a cache miss. Values travel as bound parameters, while
 * table and column names are quoted into the SQL text. Failing calls log the reason and answer
 * false or nullopt.
 */
#include "backends/sqlite/SqliteObjectDatabase.h"

#include "backends/sqlite/SqliteSalvage.h"
#include "engine/base/Log.h"
#include "engine/base/PrivateFiles.h"

#include <fmt/format.h>

namespace pv {
namespace {

const Logger log{"SqliteObjectDatabase"};

// Cuts a name to its first 80 bytes for the log, as a name that has not passed the checks yet may
// have any length. The result is a view into the caller's characters.
std::string_view Shown(std::string_view name) {
    return name.substr(0, 80);
}

// ReadSchemaOf compares stored column types with these exact words, so the two must change
// together. INT rather than INTEGER also matters: an INTEGER PRIMARY KEY would become the rowid
// itself, and SelectAll orders by a rowid that is separate from the key.
const char* SqlType(DbType type) {
    return type == DbType::Int ? "INT" : "TEXT";
}

// An Int column `score` gives "score" INT NOT NULL DEFAULT 0. SQLite refuses to add a NOT NULL
// column without a default, and the default is also what rows already stored get when
// DeclareInTransaction extends their table. The key has no default, so an insert has to name it.
std::string ColumnDefinition(const DbColumn& column, bool primaryKey) {
    std::string definition = SqliteQuoted(column.Name) + " " + SqlType(column.Type) + " NOT NULL";
    if (primaryKey) return definition + " PRIMARY KEY";
    return definition + (column.Type == DbType::Int ? " DEFAULT 0" : " DEFAULT ''");
}

// Integers bind as integers; otherwise the value must hold a string, since std::get throws for a
// different alternative.
int BindValue(SqliteStatement& statement, int index, const DbValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return statement.Bind(index, *number);
    return statement.BindText(index, std::get<std::string>(value));
}

// Normalised for comparing two spellings of one folder; a folder need not exist yet.
std::filesystem::path Normal(const std::filesystem::path& folder) {
    std::error_code ec;
    // Resolves links in the part of the path that exists and tidies the rest by its text alone.
    // When that fails, the fallback below makes the path absolute without resolving links.
    std::filesystem::path normal = std::filesystem::weakly_canonical(folder, ec);
    if (ec) normal = std::filesystem::absolute(folder, ec).lexically_normal();
    // A trailing separator would make two spellings differ: "/a/b/" has no file name and becomes
    // "/a/b". The root has no file name either and must stay as it is.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

// Compares whole path elements, so "/data/db" is inside "/data" but "/database" is not, though it
// starts with the same letters. A folder counts as inside itself.
bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    const std::filesystem::path a = Normal(inner);
    const std::filesystem::path b = Normal(outer);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue; // the empty last element of a path ending in a separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

// Reads a table's layout as stored in `db`; Missing when there is no such table.
SqliteObjectDatabase::Lookup ReadSchemaOf(SqliteConnection& db, std::string_view table,
                                          DbTableSchema& schema) {
    using Lookup = SqliteObjectDatabase::Lookup;
    // The table-valued form of the pragma takes the name as a bound value.
    SqliteStatement info = db.Prepare("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
    if (!info || info.BindText(1, table) != SQLITE_OK) return Lookup::Failed;
    // The output is overwritten from here on, so after Failed it may hold only some of the
    // columns. Columns arrive in stored order, which DeclareInTransaction needs to tell which ones
    // are still to be added.
    schema = DbTableSchema{std::string(table), {}, {}};
    int rc = SQLITE_OK;
    while ((rc = info.Step()) == SQLITE_ROW) {
        DbColumn column{info.ColumnText(0), DbType::Int};
        const std::string type = info.ColumnText(1);
        if (type == "TEXT")
            column.Type = DbType::Text;
        else if (type != "INT") {
            log.Error("table {} has column {} of type {} that no record uses", Shown(table), column.Name,
                      type);
            return Lookup::Failed;
        }
        // `pk` is 0 outside the key and otherwise the column's place in it, counted from 1. A key
        // of two columns gives 1 and 2, and the second one met ends the read.
        if (info.ColumnInt(2) > 0) {
            if (!schema.PrimaryKey.empty()) {
                log.Error("table {} has a primary key of several columns", Shown(table));
                return Lookup::Failed;
            }
            schema.PrimaryKey = column.Name;
        }
        schema.Columns.push_back(std::move(column));
    }
    if (rc != SQLITE_DONE) return Lookup::Failed;
    if (schema.Columns.empty()) return Lookup::Missing;
    if (schema.PrimaryKey.empty()) {
        log.Error("table {} has no primary key", Shown(table));
        return Lookup::Failed;
    }
    return Lookup::Found;
}

} // namespace

SqliteObjectDatabase::~SqliteObjectDatabase() {
    Close();
}

std::string SqliteObjectDatabase::FileName(int number) {
    return fmt::format("db{}.sqlite3", number);
}

// An empty path while no database is open.
std::filesystem::path SqliteObjectDatabase::File() const {
    return m_db ? m_folder / FileName(m_number) : std::filesystem::path();
}

// Closes the current database first, so an open that fails leaves none open.
bool SqliteObjectDatabase::Open(const std::filesystem::path& folder, int number) {
    Close();
    if (number < 0 || folder.empty()) {
        log.Error("refused to open database {} in '{}'", number, folder.string());
        return false;
    }
    m_keptAs.clear();
    std::error_code ec;
    if (!PrivateFiles::CreateFolders(folder, ec) || !std::filesystem::is_directory(folder)) {
        // `ec` is clear when the path exists but is something other than a folder, hence the fixed
        // text.
        log.Error("cannot create the database folder {}: {}", folder.string(),
                  ec ? ec.message() : std::string("not a folder"));
        return false;
    }
    const std::filesystem::path file = folder / FileName(number);
    bool damaged = false;
    std::string why;
    m_db = SqliteConnection::OpenChecked(file, damaged, why);
    // A lock or missing rights must not lead to Repair, which would move an intact file away.
    if (!m_db && !damaged) {
        log.Error("cannot open {}: {}", file.string(), why);
        return false;
    }
    if (!m_db && !Repair(file, why)) return false;
    // Set only once a database is open; until then they keep the empty folder and -1 from Close.
    // The delete methods compare against them to decide whether to close first.
    m_folder = folder;
    m_number = number;
    return true;
}

// Moves the damaged file away, makes a fresh one under the old name and copies over what can still
// be read. Lost rows or tables do not make it fail: it answers false only when the file cannot be
// moved or no fresh one can be opened.
bool SqliteObjectDatabase::Repair(const std::filesystem::path& file, const std::string& why) {
    std::string error;
    const std::filesystem::path kept = SqliteSalvage::SetAside(file, error);
    if (kept.empty()) {
        log.Error("{} is damaged ({}) and cannot be moved aside: {}", file.string(), why, error);
        return false;
    }
    bool damaged = false;
    std::string freshWhy;
    m_db = SqliteConnection::OpenChecked(file, damaged, freshWhy);
    if (!m_db) {
        log.Error("{} is damaged ({}), kept as {}; no fresh file can be made: {}", file.string(), why,
                  kept.filename().string(), freshWhy);
        return false;
    }
    m_keptAs = kept;

    SqliteSalvage salvage(kept);
    std::size_t tables = 0, rows = 0;
    // When the kept file cannot even be opened, the fresh database stays empty and the log says
    // that some data was lost.
    bool complete = salvage.Source() != nullptr;
    std::vector<std::string> names;
    if (SqliteConnection* source = salvage.Source()) {
        // Names are gathered before anything is copied, so the listing is finished by the time the
        // tables are read. If it breaks off midway, the names found so far are still used, but the
        // result no longer counts as complete.
        SqliteStatement list = source->Prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
        int rc = SQLITE_OK;
        while (list && (rc = list.Step()) == SQLITE_ROW)
            names.push_back(list.ColumnText(0));
        complete = list && rc == SQLITE_DONE;
    }
    for (const std::string& name : names) {
        // Only tables a record could have made; the names of others are not ours to run.
        if (!IsValidDbName(name) || name.rfind("sqlite_", 0) == 0) continue;
        DbTableSchema schema;
        // The tests run left to right, so a table is declared only once its layout was read and
        // found valid. DeclareTable already writes to the fresh file here, because m_db was
        // replaced above. A table that fails is skipped and the others go on.
        if (ReadSchemaOf(*salvage.Source(), name, schema) != Lookup::Found ||
            !DbSchemaProblem(schema).empty() || !DeclareTable(schema)) {
            complete = false;
            continue;
        }
        std::vector<std::string> columns;
        for (const DbColumn& column : schema.Columns)
            columns.push_back(column.Name);
        bool whole = false;
        rows += salvage.CopyRows(*m_db, name, columns, "rowid", whole);
        complete = complete && whole;
        ++tables;
    }
    // DeclareTable filled the cache during the copy; emptied, it makes the first use of each table
    // read its layout from the fresh file.
    m_schemas.clear();
    log.Error("{} was damaged ({}) and is kept as {}; {} rows of {} tables read from it into a fresh file{}",
              file.filename().string(), why, kept.filename().string(), rows, tables,
              complete ? "" : ", some were lost");
    return true;
}

// May be called with nothing open. It ends the life of the layouts Schema has handed out. The
// number -1 matches no database, as Open and DeleteDatabase refuse negative numbers. m_keptAs
// stays, so the place of a kept file can still be asked for after closing.
void SqliteObjectDatabase::Close() {
    m_schemas.clear();
    m_db.reset();
    m_folder.clear();
    m_number = -1;
}

// Needs an open database; both callers run only after that check.
SqliteObjectDatabase::Lookup SqliteObjectDatabase::ReadSchema(std::string_view table, DbTableSchema& schema) {
    return ReadSchemaOf(*m_db, table, schema);
}

// Finds a table's layout for the other methods, with `what` as the verb in the log line. The
// pointer leads into m_schemas and holds until that entry is replaced or erased, so use it within
// one call and don't keep it.
const DbTableSchema* SqliteObjectDatabase::Schema(std::string_view table, const char* what) {
    if (!m_db) {
        log.Error("cannot {} {}: the database is not open", what, Shown(table));
        return nullptr;
    }
    if (!IsValidDbName(table)) {
        log.Error("cannot {}: invalid table name '{}'", what, Shown(table));
        return nullptr;
    }
    // A hit does not look at the file, so a layout changed through another connection goes
    // unnoticed until the entry is dropped.
    if (auto it = m_schemas.find(table); it != m_schemas.end()) return &it->second;
    DbTableSchema schema;
    switch (ReadSchema(table, schema)) {
    case Lookup::Found:
        return &m_schemas.emplace(std::string(table), std::move(schema)).first->second;
    case Lookup::Missing:
        log.Error("cannot {} {}: no such table", what, table);
        return nullptr;
    case Lookup::Failed:
        break;
    }
    log.Error("cannot {} {}: cannot read its layout: {}", what, table, m_db->ErrorMessage());
    return nullptr;
}

// Runs inside the write transaction of DeclareTable and leaves undoing to it: after false, some of
// the columns may already have been added.
bool SqliteObjectDatabase::DeclareInTransaction(const DbTableSchema& schema) {
    DbTableSchema existing;
    switch (ReadSchema(schema.Name, existing)) {
    case Lookup::Failed:
        log.Error("cannot declare {}: cannot read its layout: {}", schema.Name, m_db->ErrorMessage());
        return false;
    case Lookup::Missing: {
        std::string sql = "CREATE TABLE " + SqliteQuoted(schema.Name) + " (";
        for (std::size_t i = 0; i < schema.Columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += ColumnDefinition(schema.Columns[i], schema.Columns[i].Name == schema.PrimaryKey);
        }
        // STRICT makes SQLite refuse a value that cannot be turned into the column's type, so
        // SelectAll can pick its reader by the layout.
        sql += ") STRICT";
        if (m_db->Exec(sql) == SQLITE_OK) return true;
        log.Error("cannot create table {}: {}", schema.Name, m_db->ErrorMessage());
        return false;
    }
    case Lookup::Found:
        break;
    }
    if (!DbSchemaExtends(existing, schema)) {
        log.Error("table {} is stored with other columns or another key than declared; left as it is",
                  schema.Name);
        return false;
    }
    // The stored columns are the leading ones of the declared layout, so only the tail is missing.
    // With 3 stored and 5 declared, indexes 3 and 4 are added; with equal counts nothing changes.
    for (std::size_t i = existing.Columns.size(); i < schema.Columns.size(); ++i) {
        const std::string sql = "ALTER TABLE " + SqliteQuoted(schema.Name) + " ADD COLUMN " +
                                ColumnDefinition(schema.Columns[i], false);
        if (m_db->Exec(sql) != SQLITE_OK) {
            log.Error("cannot add column {} to {}: {}", schema.Columns[i].Name, schema.Name,
                      m_db->ErrorMessage());
            return false;
        }
    }
    return true;
}

// Must not be called inside an open transaction, as SQLite does not nest BEGIN. Declaring a table
// again with the same layout leaves it unchanged.
bool SqliteObjectDatabase::DeclareTable(const DbTableSchema& schema) {
    if (!m_db) {
        log.Error("cannot declare {}: the database is not open", Shown(schema.Name));
        return false;
    }
    if (const std::string problem = DbSchemaProblem(schema); !problem.empty()) {
        log.Error("cannot declare table '{}': {}", Shown(schema.Name), problem);
        return false;
    }
    // Looking and changing in one write transaction, so a half-added set of columns never stays.
    if (m_db->Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        log.Error("cannot declare {}: {}", schema.Name, m_db->ErrorMessage());
        return false;
    }
    // COMMIT runs only if the declaration worked. A failed COMMIT can leave the transaction open,
    // so the rollback serves both cases; without it the next BEGIN would fail.
    if (!DeclareInTransaction(schema) || m_db->Exec("COMMIT") != SQLITE_OK) {
        m_db->Exec("ROLLBACK");
        m_schemas.erase(schema.Name);
        return false;
    }
    // Cached only after the commit, so the cache does not describe a change that was rolled back.
    m_schemas.insert_or_assign(schema.Name, schema);
    return true;
}

bool SqliteObjectDatabase::Insert(std::string_view table, const DbRecord& record) {
    const DbTableSchema* schema = Schema(table, "insert into");
    if (!schema) return false;
    if (const std::string problem = DbRecordProblem(*schema, record); !problem.empty()) {
        log.Error("cannot insert into {}: {}", table, problem);
        return false;
    }
    std::string names;
    std::string places;
    // Fields `id` and `name` give ("id", "name") VALUES (?1, ?2). SQLite parameters count from 1,
    // hence i + 1. A column the list leaves out takes its default, 0 or ''.
    for (std::size_t i = 0; i < record.Fields.size(); ++i) {
        if (i > 0) {
            names += ", ";
            places += ", ";
        }
        names += SqliteQuoted(record.Fields[i].Name);
        places += fmt::format("?{}", i + 1);
    }
    SqliteStatement insert =
        m_db->Prepare("INSERT INTO " + SqliteQuoted(table) + " (" + names + ") VALUES (" + places + ")");
    // False from the start when the statement did not compile; binding and stepping are then
    // skipped and the error branch below reports the reason.
    bool bound = static_cast<bool>(insert);
    for (std::size_t i = 0; bound && i < record.Fields.size(); ++i)
        bound = BindValue(insert, static_cast<int>(i + 1), record.Fields[i].Value) == SQLITE_OK;
    if (bound && insert.Step() == SQLITE_DONE) return true;
    // The extended code is needed to tell a duplicate key from other broken constraints, which
    // share one primary code.
    if (sqlite3_extended_errcode(m_db->Handle()) == SQLITE_CONSTRAINT_PRIMARYKEY) {
        log.Error("cannot insert into {}: a record with that key exists", table);
        return false;
    }
    log.Error("cannot insert into {}: {}", table, m_db->ErrorMessage());
    return false;
}

bool SqliteObjectDatabase::Update(std::string_view table, const DbRecord& record) {
    const DbTableSchema* schema = Schema(table, "update");
    if (!schema) return false;
    if (const std::string problem = DbRecordProblem(*schema, record); !problem.empty()) {
        log.Error("cannot update {}: {}", table, problem);
        return false;
    }
    // The key is set to itself too, so a record naming only its key still finds its row.
    std::string assignments;
    for (std::size_t i = 0; i < record.Fields.size(); ++i) {
        if (i > 0) assignments += ", ";
        assignments += fmt::format("{} = ?{}", SqliteQuoted(record.Fields[i].Name), i + 1);
    }
    // The key is bound a second time for the WHERE clause, after the fields: a record of 2 fields
    // uses ?1 and ?2 for the assignments and ?3 here.
    const int keyIndex = static_cast<int>(record.Fields.size() + 1);
    SqliteStatement update =
        m_db->Prepare("UPDATE " + SqliteQuoted(table) + " SET " + assignments + " WHERE " +
                      SqliteQuoted(schema->PrimaryKey) + fmt::format(" = ?{}", keyIndex));
    bool bound = static_cast<bool>(update);
    for (std::size_t i = 0; bound && i < record.Fields.size(); ++i)
        bound = BindValue(update, static_cast<int>(i + 1), record.Fields[i].Value) == SQLITE_OK;
    // Find's answer is dereferenced untested, so DbRecordProblem above has to refuse a record
    // without its key.
    bound = bound && BindValue(update, keyIndex, *record.Find(schema->PrimaryKey)) == SQLITE_OK;
    if (!bound || update.Step() != SQLITE_DONE) {
        log.Error("cannot update {}: {}", table, m_db->ErrorMessage());
        return false;
    }
    // SQLite counts a matched row as changed even when the new values equal the old, so 0 means
    // that no row has the key.
    if (m_db->Changes() > 0) return true;
    log.Error("cannot update {}: no record has that key", table);
    return false;
}

// The key is unique, so the count is 0 or 1; nullopt stands for a failure and must not be read as
// 0.
std::optional<std::int64_t> SqliteObjectDatabase::CountByKey(std::string_view table, const DbValue& key) {
    const DbTableSchema* schema = Schema(table, "count in");
    if (!schema) return std::nullopt;
    // Without this test SQLite would convert while comparing, and the text "5" would match the
    // integer key 5.
    if (schema->FindColumn(schema->PrimaryKey)->Type != DbTypeOf(key)) {
        log.Error("cannot count in {}: the key has the wrong type", table);
        return std::nullopt;
    }
    SqliteStatement count = m_db->Prepare("SELECT COUNT(*) FROM " + SqliteQuoted(table) + " WHERE " +
                                          SqliteQuoted(schema->PrimaryKey) + " = ?1");
    if (!count || BindValue(count, 1, key) != SQLITE_OK || count.Step() != SQLITE_ROW) {
        log.Error("cannot count in {}: {}", table, m_db->ErrorMessage());
        return std::nullopt;
    }
    return count.ColumnInt(0);
}

// Records come in rowid order, with their fields in the order of the layout. An empty table gives
// an empty vector, not nullopt.
std::optional<std::vector<DbRecord>> SqliteObjectDatabase::SelectAll(std::string_view table) {
    const DbTableSchema* schema = Schema(table, "read");
    if (!schema) return std::nullopt;
    std::string names;
    for (std::size_t i = 0; i < schema->Columns.size(); ++i) {
        if (i > 0) names += ", ";
        names += SqliteQuoted(schema->Columns[i].Name);
    }
    SqliteStatement select =
        m_db->Prepare("SELECT " + names + " FROM " + SqliteQuoted(table) + " ORDER BY rowid");
    if (!select) {
        log.Error("cannot read {}: {}", table, m_db->ErrorMessage());
        return std::nullopt;
    }
    std::vector<DbRecord> records;
    int rc = SQLITE_OK;
    while ((rc = select.Step()) == SQLITE_ROW) {
        DbRecord record;
        record.Fields.reserve(schema->Columns.size());
        for (std::size_t i = 0; i < schema->Columns.size(); ++i) {
            const int index = static_cast<int>(i);
            const DbColumn& column = schema->Columns[i];
            if (column.Type == DbType::Int)
                record.Fields.push_back({column.Name, select.ColumnInt(index)});
            else
                record.Fields.push_back({column.Name, select.ColumnText(index)});
        }
        records.push_back(std::move(record));
    }
    // A read that breaks off midway drops the records gathered so far, so a caller does not take
    // part of a table for the whole.
    if (rc != SQLITE_DONE) {
        log.Error("cannot read {}: {}", table, m_db->ErrorMessage());
        return std::nullopt;
    }
    return records;
}

// Does not go through Schema, which would report a missing table as an error; here dropping one
// that does not exist succeeds.
bool SqliteObjectDatabase::DropTable(std::string_view table) {
    if (!m_db || !IsValidDbName(table)) {
        log.Error("cannot drop '{}': {}", Shown(table),
                  m_db ? "invalid table name" : "the database is not open");
        return false;
    }
    // Forgotten before the drop is tried: if that fails, the next use just reads the layout again.
    if (auto it = m_schemas.find(table); it != m_schemas.end()) m_schemas.erase(it);
    if (m_db->Exec("DROP TABLE IF EXISTS " + SqliteQuoted(table)) == SQLITE_OK) return true;
    log.Error("cannot drop {}: {}", table, m_db->ErrorMessage());
    return false;
}

bool SqliteObjectDatabase::DeleteDatabase(const std::filesystem::path& folder, int number) {
    if (number < 0 || folder.empty()) {
        log.Error("refused to delete database {} in '{}'", number, folder.string());
        return false;
    }
    // Our own connection must let go of the files before they are removed. Folders are compared in
    // normal form, so another spelling of the open folder is recognised too.
    if (m_db && m_number == number && Normal(m_folder) == Normal(folder)) Close();
    const std::string base = FileName(number);
    // Companions first: a main file left behind without them only lacks its own latest commits,
    // while a WAL left behind could be replayed into a new database of the same name.
    bool ok = true;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        std::error_code ec;
        const std::filesystem::path file = folder / (base + suffix);
        // Removing a file that is not there sets no error, so deleting a database that does not
        // exist answers true. After a real failure the remaining files are still tried.
        std::filesystem::remove(file, ec);
        if (ec) {
            log.Error("cannot delete {}: {}", file.string(), ec.message());
            ok = false;
        }
    }
    return ok;
}

bool SqliteObjectDatabase::DeleteFolderContents(const std::filesystem::path& given) {
    // "dir/" would look through a link named dir, so the test for a link needs the bare name.
    const std::filesystem::path folder =
        !given.has_filename() && given.has_parent_path() ? given.parent_path() : given;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(folder, ec);
    // Refuses an empty path, a link and the file system's root, before anything is listed or
    // closed.
    if (folder.empty() || std::filesystem::is_symlink(status) ||
        Normal(folder) == Normal(folder).root_path()) {
        log.Error("refused to empty the folder '{}'", folder.string());
        return false;
    }
    // A missing folder has nothing to empty and counts as success.
    if (!std::filesystem::exists(status)) return true;
    if (!std::filesystem::is_directory(status)) {
        log.Error("cannot empty {}: not a folder", folder.string());
        return false;
    }
    // Also covers a database open in a folder further down, since remove_all below takes whole
    // subfolders.
    if (m_db && IsInside(m_folder, folder)) Close();
    // Listed first and deleted after, so the listing never runs over entries being removed.
    std::vector<std::filesystem::path> children;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path());
    if (ec) {
        log.Error("cannot empty {}: {}", folder.string(), ec.message());
        return false;
    }
    bool ok = true;
    // One entry that cannot be deleted does not stop the rest; the answer is then false. The
    // folder itself stays.
    for (const auto& child : children) {
        std::error_code removeError;
        // remove_all deletes a link itself and never what it points to.
        std::filesystem::remove_all(child, removeError);
        if (removeError) {
            log.Error("cannot delete {}: {}", child.string(), removeError.message());
            ok = false;
        }
    }
    return ok;
}

} // namespace pv
