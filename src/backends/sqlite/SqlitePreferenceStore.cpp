/*
 * Keeps preferences as rows of one table and serves them through four statements compiled when the
 * store is built and reused from then on. Readers step the select through Find and take the value
 * from its current row; setters and DeleteKey bind their statement and hand it to Store to run. A
 * statement must be reset before it is bound again, so the calls share guards and resets around
 * these members. Opening tries the file as it stands, and on damage sets it aside, creates a new
 * one at the same path and copies over the rows that can be read.
 */
#include "backends/sqlite/SqlitePreferenceStore.h"

#include "backends/sqlite/SqliteSalvage.h"
#include "engine/base/Log.h"

#include <cmath>
#include <limits>

namespace pv {
namespace {

const Logger log{"SqlitePreferenceStore"};

// Keys are blobs so that any byte string is a key and comparison is byte for byte.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
// A key has one row whatever its type: SetInt followed by SetString leaves a TEXT value, and
// GetInt then answers its default.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// Keys are the game's own names, but a log line stays one readable line whatever a caller passes.
std::string_view Shown(std::string_view key) {
    // A key of 200 bytes shows its first 80; a shorter one shows whole, as substr clamps the
    // count.
    return key.substr(0, 80);
}

// Resets a statement when the caller is done with it, whichever way the caller leaves.
class ResetOnExit {
public:
    explicit ResetOnExit(SqliteStatement& statement) : m_statement(statement) {}
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;
    // Runs after the return value has been built, so a getter has its value before the row goes
    // away. A select left unreset would keep its read transaction open.
    ~ResetOnExit() { m_statement.Reset(); }

private:
    SqliteStatement& m_statement;
};

} // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenFile(const std::filesystem::path& file,
                                                                       bool& damaged, std::string& why) {
    auto db = SqliteConnection::OpenChecked(file, damaged, why);
    if (!db) return nullptr;
    // IF NOT EXISTS accepts a prefs table of any layout; one without these columns is caught
    // below, when the statements fail to compile.
    if (db->Exec(kSchema) != SQLITE_OK) {
        // This flag decides what Open does next: true lets it move the file aside, false leaves
        // the file where it is.
        damaged = SqliteConnection::IsDamage(db->ErrorCode());
        why = db->ErrorMessage();
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, std::move(db)));
    if (!store->m_select || !store->m_upsert || !store->m_delete || !store->m_deleteAll) {
        // A database of ours would compile these; this one holds something else under our name.
        damaged = true;
        why = store->m_db->ErrorMessage();
        return nullptr;
    }
    return store;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& dataFolder,
                                                                   OpenReport* report) {
    OpenReport ignored;
    OpenReport& told = report ? *report : ignored;
    // Clears what an earlier call may have left in the caller's report.
    told = OpenReport{};
    std::error_code ec;
    if (!std::filesystem::is_directory(dataFolder, ec)) {
        log.Error("cannot open the preferences: {} is not a folder", dataFolder.string());
        return nullptr;
    }
    const std::filesystem::path file = dataFolder / kFileName;
    bool damaged = false;
    std::string why;
    // The report keeps its defaults on this path, complete = false included, so that field has a
    // meaning only when repaired is true.
    if (auto store = OpenFile(file, damaged, why)) return store;
    if (!damaged) {
        log.Error("cannot open {}: {}", file.string(), why);
        return nullptr;
    }

    std::string error;
    told.keptAs = SqliteSalvage::SetAside(file, error);
    if (told.keptAs.empty()) {
        log.Error("{} is damaged ({}) and cannot be moved aside: {}", file.string(), why, error);
        return nullptr;
    }
    std::string freshWhy;
    // The path is free after the move, so the same call now creates a new database there.
    auto store = OpenFile(file, damaged, freshWhy);
    if (!store) {
        log.Error("{} is damaged ({}), kept as {}; no fresh file can be made: {}", file.string(), why,
                  told.keptAs.filename().string(), freshWhy);
        return nullptr;
    }
    // Set before the rows are copied: a repair that saves no keys still counts as one, and the
    // store is usable.
    told.repaired = true;
    SqliteSalvage salvage(told.keptAs);
    // The table is WITHOUT ROWID, so the backward pass has to order by key.
    told.salvaged = salvage.CopyRows(*store->m_db, "prefs", {"key", "value"}, "key", told.complete);
    log.Error("{} was damaged ({}) and is kept as {}; {} keys read from it into a fresh file{}", kFileName,
              why, told.keptAs.filename().string(), told.salvaged, told.complete ? "" : ", some were lost");
    return store;
}

// Members are initialised in the order the class declares them, so m_db must stay declared before
// the statements prepared from it; destruction then also drops the statements before the
// connection. A statement that fails to compile is noticed by OpenFile, not here.
SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<SqliteConnection> db)
    : m_file(std::move(file)), m_db(std::move(db)), m_select(m_db->Prepare(kSelect)),
      m_upsert(m_db->Prepare(kUpsert)), m_delete(m_db->Prepare(kDelete)),
      m_deleteAll(m_db->Prepare(kDeleteAll)) {}

SqlitePreferenceStore::Found SqlitePreferenceStore::Find(std::string_view key) const {
    // SQLite refuses to bind a statement that has been stepped and not reset.
    m_select.Reset();
    // A key that cannot be bound gets a code that is neither ROW nor DONE, so it ends as Failed
    // and is logged instead of passing for Missing.
    const int rc = m_select.BindBlob(1, key) == SQLITE_OK ? m_select.Step() : SQLITE_TOOBIG;
    if (rc == SQLITE_ROW) return Found::Value;
    if (rc == SQLITE_DONE) return Found::Missing;
    log.Error("cannot read key {}: {}", Shown(key), m_db->ErrorMessage());
    return Found::Failed;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    ResetOnExit done(m_select);
    // A value of any type counts; a failed read answers false, as a missing key does.
    return Find(key) == Found::Value;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    ResetOnExit done(m_select);
    // The type must match exactly: after SetFloat(key, 3.0f) the column is REAL, and GetInt(key,
    // 7) answers 7.
    if (Find(key) != Found::Value || m_select.ColumnType(0) != SQLITE_INTEGER) return defaultValue;
    // Read at 64 bits so that 2147483648 fails the range test and gives the default instead of
    // wrapping to a negative int.
    const std::int64_t value = m_select.ColumnInt(0);
    // Only SetInt writes integers, so a wider one came from elsewhere; it is not an int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    ResetOnExit done(m_select);
    if (Find(key) != Found::Value || m_select.ColumnType(0) != SQLITE_FLOAT) return defaultValue;
    // Stored from a float, so the conversion back is exact.
    return static_cast<float>(m_select.ColumnDouble(0));
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    ResetOnExit done(m_select);
    if (Find(key) != Found::Value || m_select.ColumnType(0) != SQLITE_TEXT) return std::string(defaultValue);
    return m_select.ColumnText(0);
}

bool SqlitePreferenceStore::Store(std::string_view key, const char* action, SqliteStatement& statement,
                                  bool bound) {
    // The reset waits until the function leaves, after the error message has been read for the
    // log.
    ResetOnExit done(statement);
    // A value SQLite would not take (too large) must not run the statement with a NULL in its place.
    if (bound && statement.Step() == SQLITE_DONE) return true;
    log.Error("cannot {} {}: {}", action, Shown(key), m_db->ErrorMessage());
    return false;
}

bool SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    m_upsert.Reset();
    const bool bound = m_upsert.BindBlob(1, key) == SQLITE_OK &&
                       m_upsert.Bind(2, static_cast<std::int64_t>(value)) == SQLITE_OK;
    return Store(key, "set int", m_upsert, bound);
}

bool SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite stores a NaN as NULL, which would replace the old value with one that no getter
    // recognises.
    if (std::isnan(value)) {
        log.Error("refused NaN for key {}; the old value stays", Shown(key));
        return false;
    }
    m_upsert.Reset();
    const bool bound =
        m_upsert.BindBlob(1, key) == SQLITE_OK && m_upsert.Bind(2, static_cast<double>(value)) == SQLITE_OK;
    return Store(key, "set float", m_upsert, bound);
}

bool SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    m_upsert.Reset();
    const bool bound = m_upsert.BindBlob(1, key) == SQLITE_OK && m_upsert.BindText(2, value) == SQLITE_OK;
    return Store(key, "set string", m_upsert, bound);
}

bool SqlitePreferenceStore::DeleteKey(std::string_view key) {
    m_delete.Reset();
    const bool bound = m_delete.BindBlob(1, key) == SQLITE_OK;
    // Deleting an absent key also answers true, because a DELETE that matches no row still ends in
    // DONE.
    return Store(key, "delete", m_delete, bound);
}

bool SqlitePreferenceStore::DeleteAll() {
    // Nothing is bound here, so the statement runs without Store. Being a single statement, it
    // removes all the keys or none.
    ResetOnExit done(m_deleteAll);
    if (m_deleteAll.Step() == SQLITE_DONE) return true;
    log.Error("cannot delete all keys: {}", m_db->ErrorMessage());
    return false;
}

} // namespace pv
