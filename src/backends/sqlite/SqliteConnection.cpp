#include "backends/sqlite/SqliteConnection.h"

#include "engine/base/PrivateFiles.h"

#include <fmt/format.h>

#include <utility>

namespace pv {
namespace {

// The browser's file system has no shared memory for WAL's index (a WAL connection there hangs in
// sqlite3_close), so there the files keep a rollback journal, deleted after each commit; each commit
// is still whole once it returns. Everywhere else WAL: commits in some 25 us that survive a kill.
#ifdef __EMSCRIPTEN__
constexpr const char* kJournalMode = "delete";
#else
constexpr const char* kJournalMode = "wal";
#endif

} // namespace

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

int SqliteStatement::Bind(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_statement, index, static_cast<sqlite3_int64>(value));
}

int SqliteStatement::Bind(int index, double value) {
    return sqlite3_bind_double(m_statement, index, value);
}

int SqliteStatement::BindText(int index, std::string_view value) {
    // An empty view may carry a null pointer, which SQLite would store as NULL instead of "".
    return sqlite3_bind_text64(m_statement, index, value.empty() ? "" : value.data(), value.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SqliteStatement::BindBlob(int index, std::string_view bytes) {
    return sqlite3_bind_blob64(m_statement, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                               SQLITE_TRANSIENT);
}

int SqliteStatement::BindColumn(int index, const SqliteStatement& from, int column) {
    return sqlite3_bind_value(m_statement, index, sqlite3_column_value(from.m_statement, column));
}

int SqliteStatement::Step() {
    return sqlite3_step(m_statement);
}

void SqliteStatement::Reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::ColumnType(int index) const {
    return sqlite3_column_type(m_statement, index);
}

std::int64_t SqliteStatement::ColumnInt(int index) const {
    return static_cast<std::int64_t>(sqlite3_column_int64(m_statement, index));
}

double SqliteStatement::ColumnDouble(int index) const {
    return sqlite3_column_double(m_statement, index);
}

std::string SqliteStatement::ColumnText(int index) const {
    // Ask for the pointer first: it settles the representation that the byte count describes.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, index));
    const int size = sqlite3_column_bytes(m_statement, index);
    if (!bytes || size <= 0) return {};
    return std::string(bytes, static_cast<std::size_t>(size));
}

std::unique_ptr<SqliteConnection> SqliteConnection::OpenAsIs(const std::filesystem::path& file,
                                                             std::string& error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    sqlite3_extended_result_codes(db, 1);
    return connection;
}

bool SqliteConnection::IsDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool SqliteConnection::QuickCheck(std::string& problem) {
    SqliteStatement check = Prepare("PRAGMA quick_check(1)");
    if (!check) {
        problem = ErrorMessage();
        return false;
    }
    const int rc = check.Step();
    if (rc != SQLITE_ROW) {
        problem = ErrorMessage();
        return false;
    }
    problem = check.ColumnText(0);
    return problem == "ok";
}

std::unique_ptr<SqliteConnection> SqliteConnection::OpenChecked(const std::filesystem::path& file,
                                                                bool& damaged, std::string& why) {
    damaged = false;
    int code = SQLITE_OK;
    auto db = Open(file, why, &code);
    if (!db) {
        damaged = IsDamage(code);
        return nullptr;
    }
    if (!db->QuickCheck(why)) {
        damaged = true;
        return nullptr;
    }
    return db;
}

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::filesystem::path& file,
                                                         std::string& error, int* code) {
    const auto fail = [&error, code](std::string reason, int rc) -> std::unique_ptr<SqliteConnection> {
        error = std::move(reason);
        if (code) *code = rc;
        return nullptr;
    };
    // Made here, 0600, before SQLite makes it with the umask's rights; SQLite gives the -wal, -shm
    // and journal files the rights of the database file.
    std::error_code ec;
    if (!PrivateFiles::Prepare(file, ec)) return fail(ec.message(), SQLITE_CANTOPEN);
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path other = file;
        other += companion;
        PrivateFiles::Narrow(other, ec);
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return fail(std::move(reason), rc);
    }
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    sqlite3_extended_result_codes(db, 1);
    // Another process (a tool, a second copy of the game) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);

    // Other connections of the game open the same file (a start-up reads the preference file apart
    // from its store), so no connection keeps its locks past a transaction, whatever SQLite was
    // built to do by default.
    if (connection->Exec("PRAGMA locking_mode=NORMAL") != SQLITE_OK)
        return fail(connection->ErrorMessage(), connection->ErrorCode());
    // The first statement reads the header, so a file that is not a database is found here.
    SqliteStatement mode = connection->Prepare(std::string("PRAGMA journal_mode=") + kJournalMode);
    if (!mode || mode.Step() != SQLITE_ROW) return fail(connection->ErrorMessage(), connection->ErrorCode());
    if (mode.ColumnText(0) != kJournalMode)
        return fail(
            fmt::format("the file refuses {} mode (journal mode {})", kJournalMode, mode.ColumnText(0)),
            SQLITE_ERROR);
    mode = SqliteStatement();
    if (connection->Exec("PRAGMA synchronous=NORMAL") != SQLITE_OK)
        return fail(connection->ErrorMessage(), connection->ErrorCode());
    return connection;
}

SqliteConnection::~SqliteConnection() {
    // Statements are owned by their users and finalized before this; close_v2 copes with stragglers.
    sqlite3_close_v2(m_db);
}

int SqliteConnection::Exec(const std::string& sql) {
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
}

SqliteStatement SqliteConnection::Prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return SqliteStatement();
    }
    return SqliteStatement(statement);
}

int SqliteConnection::Changes() const {
    return sqlite3_changes(m_db);
}

std::string SqliteConnection::ErrorMessage() const {
    return sqlite3_errmsg(m_db);
}

int SqliteConnection::ErrorCode() const {
    return sqlite3_extended_errcode(m_db);
}

std::string SqliteQuoted(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    for (char c : name) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

} // namespace pv
