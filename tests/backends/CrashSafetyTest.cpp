// Kills a writer with SIGKILL at random moments and checks that every write it saw succeed is
// on disk afterwards and that both files are sound. The writer is a forked child that reports
// each finished write through a pipe; its writes are a pure function of a sequence number, so
// the parent can rebuild exactly what the files must hold. Only the one write in flight at the
// kill may be either there or not.
//
// PV_CRASH_ROUNDS (default 8) and PV_CRASH_SEED choose the rounds; the soak run sets many.

#include "TempFolder.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "engine/base/Random.h"

#include "support/KillRound.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using namespace pv;

namespace {

constexpr int kIntKeys = 12;
constexpr int kFloatKeys = 6;
constexpr int kStringKeys = 6;
constexpr int kLevels = 16;

DbTableSchema LevelTable() {
    return {"t_CommonTable",
            {{"Key", DbType::Int},
             {"Star", DbType::Int},
             {"Score", DbType::Int},
             {"FailCount", DbType::Int},
             {"RetryCount", DbType::Int}},
            "Key"};
}

enum class Kind { Int, Float, String, Level };

struct Op {
    Kind kind;
    int slot;
    std::uint64_t seq;
};

Op OpFor(std::uint64_t seq) {
    const std::uint64_t h = test::Mix(seq);
    const auto kind = static_cast<Kind>(h % 4);
    const int counts[] = {kIntKeys, kFloatKeys, kStringKeys, kLevels};
    return Op{kind, static_cast<int>((h >> 8) % static_cast<std::uint64_t>(counts[static_cast<int>(kind)])),
              seq};
}

std::string KeyOf(const Op& op) {
    const char* prefix[] = {"int", "float", "string"};
    return fmt::format("{}/{}", prefix[static_cast<int>(op.kind)], op.slot);
}
int IntOf(const Op& op) {
    return static_cast<int>(op.seq % 2'000'000'000);
}
// Whole numbers plus a quarter stay exact in a float well past a million.
float FloatOf(const Op& op) {
    return static_cast<float>(op.seq % 1'000'003) + 0.25f;
}
std::string StringOf(const Op& op) {
    return fmt::format("'{}'; DROP TABLE prefs; -- 关卡 {}", op.seq, std::string(op.seq % 300, 'x'));
}
DbRecord LevelOf(const Op& op) {
    const auto s = static_cast<std::int64_t>(op.seq);
    return DbRecord{{{"Key", std::int64_t{op.slot - 1}}, // includes the guided level's -1
                     {"Star", s % 4},
                     {"Score", s},
                     {"FailCount", s % 7},
                     {"RetryCount", s / 3}}};
}

// Everything the two files hold, in a form both the files and the model produce.
struct State {
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
    std::map<std::int64_t, DbRecord> levels;

    void Apply(const Op& op) {
        switch (op.kind) {
        case Kind::Int:
            ints[KeyOf(op)] = IntOf(op);
            break;
        case Kind::Float:
            floats[KeyOf(op)] = FloatOf(op);
            break;
        case Kind::String:
            strings[KeyOf(op)] = StringOf(op);
            break;
        case Kind::Level:
            levels[op.slot - 1] = LevelOf(op);
            break;
        }
    }
    friend bool operator==(const State&, const State&) = default;
};

bool Perform(const Op& op, PreferenceStore& prefs, ObjectDatabase& db) {
    switch (op.kind) {
    case Kind::Int:
        return prefs.SetInt(KeyOf(op), IntOf(op));
    case Kind::Float:
        return prefs.SetFloat(KeyOf(op), FloatOf(op));
    case Kind::String:
        return prefs.SetString(KeyOf(op), StringOf(op));
    case Kind::Level: {
        // The way the level store saves: count by key, then insert or update.
        const DbRecord record = LevelOf(op);
        const auto count = db.CountByKey("t_CommonTable", record.Fields[0].Value);
        if (!count) return false;
        return *count <= 0 ? db.Insert("t_CommonTable", record) : db.Update("t_CommonTable", record);
    }
    }
    return false;
}

[[noreturn]] void RunWriter(const std::filesystem::path& folder, std::uint64_t firstSeq, int fd) {
    auto prefs = SqlitePreferenceStore::Open(folder);
    SqliteObjectDatabase db;
    if (!prefs || !db.Open(folder / "DatabasePath") || !db.DeclareTable(LevelTable())) {
        test::WriteLine(fd, "E\n");
        _exit(3);
    }
    for (std::uint64_t seq = firstSeq;; ++seq)
        test::WriteLine(fd, fmt::format("{}{}\n", Perform(OpFor(seq), *prefs, db) ? "" : "F", seq));
}

std::string IntegrityOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        result.clear();
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK)
            while (sqlite3_step(check) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else
            result = sqlite3_errmsg(db);
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

State ReadBack(const std::filesystem::path& folder) {
    State state;
    auto prefs = SqlitePreferenceStore::Open(folder);
    EXPECT_NE(prefs, nullptr);
    if (!prefs) return state;
    for (Kind kind : {Kind::Int, Kind::Float, Kind::String}) {
        const int counts[] = {kIntKeys, kFloatKeys, kStringKeys};
        for (int slot = 0; slot < counts[static_cast<int>(kind)]; ++slot) {
            const std::string key = KeyOf(Op{kind, slot, 0});
            if (!prefs->HasKey(key)) continue;
            if (kind == Kind::Int) state.ints[key] = prefs->GetInt(key, -1);
            if (kind == Kind::Float) state.floats[key] = prefs->GetFloat(key, -1.0f);
            if (kind == Kind::String) state.strings[key] = prefs->GetString(key, "missing");
        }
    }
    SqliteObjectDatabase db;
    EXPECT_TRUE(db.Open(folder / "DatabasePath"));
    if (auto records = db.SelectAll("t_CommonTable"))
        for (auto& record : *records)
            state.levels[record.GetInt("Key")] = record;
    return state;
}

TEST(CrashSafety, KilledWriterLosesNoReportedWriteAndLeavesSoundFiles) {
    const int rounds = test::EnvInt("PV_CRASH_ROUNDS", 8);
    const int seed = test::EnvInt("PV_CRASH_SEED", 1223);
    SCOPED_TRACE(fmt::format("PV_CRASH_SEED={} PV_CRASH_ROUNDS={}", seed, rounds));
    Random random(static_cast<std::uint64_t>(seed));
    test::TempFolder folder;

    State model; // every write reported so far
    std::uint64_t nextSeq = 1;
    std::uint64_t reportedWrites = 0;
    for (int round = 0; round < rounds; ++round) {
        // Mostly mid-stream, sometimes at once (while the files are being opened or created); a round
        // lasts until the writer has reported its writes, however fast the machine.
        const test::KillPoint at =
            random.Range(0, 5) == 0
                ? test::KillPoint{0, random.Range(0, 3000)}
                : test::KillPoint{static_cast<std::uint64_t>(random.Range(1, 600)), random.Range(0, 500)};
        const test::KillReports reports = test::RunKillRound(
            [&](std::uint64_t first, int fd) { RunWriter(folder.Path(), first, fd); }, nextSeq, at);
        ASSERT_TRUE(reports.problem.empty()) << "round " << round << ": " << reports.problem;
        const std::uint64_t last = reports.last.value_or(nextSeq - 1);
        for (std::uint64_t seq = nextSeq; seq <= last; ++seq)
            model.Apply(OpFor(seq));
        reportedWrites += last + 1 - nextSeq;

        for (const char* name : {"prefs.sqlite3", "DatabasePath/db1.sqlite3"}) {
            if (!std::filesystem::exists(folder.Path() / name)) continue;
            ASSERT_EQ(IntegrityOf(folder.Path() / name), "ok") << "round " << round << ", " << name;
        }
        // The write in flight at the kill may have landed or not; the next writer redoes it anyway.
        State withInFlight = model;
        withInFlight.Apply(OpFor(last + 1));
        const State actual = ReadBack(folder.Path());
        ASSERT_TRUE(actual == model || actual == withInFlight)
            << "round " << round << ": the files do not hold the writes up to " << last;
        nextSeq = last + 1;
    }
    RecordProperty("reported_writes", static_cast<int>(reportedWrites));
    EXPECT_FALSE(model.levels.empty());
}

} // namespace
