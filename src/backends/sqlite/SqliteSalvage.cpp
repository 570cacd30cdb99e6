/*
 * Rescues rows from a damaged SQLite file in steps that build on each other. SetAside renames the
 * file and its companions, the constructor opens a scratch copy of the renamed file, and CopyRows
 * moves rows from that copy into another database inside one transaction. Pump does the row by row
 * work for both reading directions. The destructor closes the scratch copy and removes its files.
 */
#include "backends/sqlite/SqliteSalvage.h"

#include "engine/base/Log.h"
#include "engine/base/PrivateFiles.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace pv {
namespace {

const Logger log{"SqliteSalvage"};

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    // The suffix is joined with += because / would start a new path component: prefs.sqlite3 and
    // -wal give prefs.sqlite3-wal.
    std::filesystem::path out = file;
    out += std::string(suffix);
    return out;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // A four-digit year gives 16 characters and a terminator, well within the buffer. The stamp is
    // exact to the second, so two calls in one second get the same text and SetAside has to number
    // the names.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    return std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

// Runs `select`, inserting each row through `insert`, until the end or the first error.
std::size_t Pump(SqliteStatement& select, SqliteStatement& insert, std::size_t columns, bool& reachedEnd) {
    std::size_t copied = 0;
    int rc = SQLITE_OK;
    while ((rc = select.Step()) == SQLITE_ROW) {
        insert.Reset();
        bool bound = true;
        for (std::size_t i = 0; i < columns && bound; ++i)
            bound = insert.BindColumn(static_cast<int>(i) + 1, select, static_cast<int>(i)) == SQLITE_OK;
        if (bound && insert.Step() == SQLITE_DONE) ++copied;
    }
    insert.Reset();
    // Any other code means the reading stopped early, which sends CopyRows to the other end of the
    // table.
    reachedEnd = rc == SQLITE_DONE;
    return copied;
}

} // namespace

std::filesystem::path SqliteSalvage::SetAside(const std::filesystem::path& file, std::string& error) {
    const std::string stamp = UtcStamp();
    std::filesystem::path kept;
    // The first try has no number, the next ones end in -1, -2 and so on up to -999. A name is
    // free only if its companion names are free too, since the renames below would replace files
    // there.
    for (int n = 0; n < 1000; ++n) {
        kept = WithSuffix(file, ".damaged-" + stamp + (n == 0 ? std::string() : fmt::format("-{}", n)));
        bool taken = Exists(kept);
        for (const char* companion : kCompanions)
            taken = taken || Exists(WithSuffix(kept, companion));
        if (!taken) break;
        // Leaves kept empty if the loop runs out of names, which is what the test below looks for.
        kept.clear();
    }
    if (kept.empty()) {
        error = "no free name to keep it under";
        return {};
    }
    // The main file goes first, so a failure here returns with the companions still in their
    // places.
    if (std::rename(file.c_str(), kept.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category()).message();
        return {};
    }
    // The companions belong to the file they were written with; a new file must not pick them up.
    for (const char* companion : kCompanions) {
        const auto from = WithSuffix(file, companion);
        if (Exists(from) && std::rename(from.c_str(), WithSuffix(kept, companion).c_str()) != 0)
            log.Error("{} stays beside the fresh file: {}", from.filename().string(),
                      std::error_code(errno, std::generic_category()).message());
    }
    return kept;
}

SqliteSalvage::SqliteSalvage(const std::filesystem::path& kept) {
    m_copy = WithSuffix(kept, ".reading");
    std::error_code ec;
    // The write-ahead log can hold committed rows that have not reached the main file. The -shm
    // file is left out because SQLite rebuilds it from the log.
    for (const char* part : {"", "-wal"}) {
        const auto from = WithSuffix(kept, part);
        if (!Exists(from)) continue;
        const auto to = WithSuffix(m_copy, part);
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) PrivateFiles::Narrow(to, ec);
        // m_source stays null, and CopyRows then answers 0 with complete false.
        if (ec) return; // nothing to read from, and the caller says how much it found
    }
    std::string error;
    m_source = SqliteConnection::OpenAsIs(m_copy, error);
}

SqliteSalvage::~SqliteSalvage() {
    // Closed by hand because members are destroyed after this body, when the files should already
    // be gone.
    m_source.reset();
    std::error_code ec;
    for (const char* part : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(WithSuffix(m_copy, part), ec);
}

std::size_t SqliteSalvage::CopyRows(SqliteConnection& into, std::string_view table,
                                    const std::vector<std::string>& columns, std::string_view backwardsBy,
                                    bool& complete) {
    // The early returns below thus report an incomplete copy.
    complete = false;
    if (!m_source || columns.empty()) return 0;
    std::string names;
    std::string slots;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + SqliteQuoted(columns[i]);
        // Slots count from 1: columns key and value give "?1, ?2", matching the i + 1 that Pump
        // binds.
        slots += fmt::format("{}?{}", i ? ", " : "", i + 1);
    }
    const std::string from = fmt::format("SELECT {} FROM {}", names, SqliteQuoted(table));
    // OR IGNORE lets the backward pass meet a row the forward pass has already inserted without
    // failing or replacing it.
    SqliteStatement insert = into.Prepare(
        fmt::format("INSERT OR IGNORE INTO {}({}) VALUES({})", SqliteQuoted(table), names, slots));
    SqliteStatement forwards = m_source->Prepare(from);
    if (!insert || !forwards) return 0;

    // One transaction spares a commit for each row and lets a failed COMMIT undo the whole copy.
    into.Exec("BEGIN");
    std::size_t copied = Pump(forwards, insert, columns.size(), complete);
    if (!complete) {
        // The rows behind the damage, read from the other end.
        SqliteStatement backwards = m_source->Prepare(fmt::format("{} ORDER BY {} DESC", from, backwardsBy));
        // The second pass's result is dropped: complete speaks for the forward pass alone and
        // stays false here.
        bool ignored = false;
        if (backwards) copied += Pump(backwards, insert, columns.size(), ignored);
    }
    insert = SqliteStatement();
    if (into.Exec("COMMIT") != SQLITE_OK) {
        // A failed COMMIT can leave the transaction open on a connection the caller goes on using.
        into.Exec("ROLLBACK");
        return 0;
    }
    return copied;
}

} // namespace pv
