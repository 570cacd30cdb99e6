/*
 * Runs one set of typed tests against an in-memory and an SQLite implementation of
 * PreferenceStore, so both must give the same answers on defaults, value types, overwriting,
 * deletion and reopening. The fixture asks its backend for a store, and the tests that check
 * lasting values hand that store back to the backend and go on with the one returned. The plain
 * tests at the end cover what one implementation alone has: switched-on write failures in memory,
 * and the file, journal mode, recovery and foreign rows in SQLite.
 */
#include "LogCapture.h"
#include "TempFolder.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "backends/sqlite/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

using namespace pv;

namespace {

struct MemoryBackend {
    std::unique_ptr<PreferenceStore> Make() { return std::make_unique<MemoryPreferenceStore>(); }
    // Memory has nothing to reopen; the same object stands for the next launch.
    std::unique_ptr<PreferenceStore> Reopen(std::unique_ptr<PreferenceStore> store) { return store; }
};

// The folder belongs to the backend and not to the store, so the store made by Reopen finds the
// file the earlier one wrote.
struct SqliteBackend {
    test::TempFolder folder;
    std::unique_ptr<PreferenceStore> Make() {
        auto store = SqlitePreferenceStore::Open(folder.Path());
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and so compiles
        // only in a function returning void.
        EXPECT_NE(store, nullptr);
        return store;
    }
    std::unique_ptr<PreferenceStore> Reopen(std::unique_ptr<PreferenceStore> store) {
        // Destroying the old store first means the values read later come from the file, and that
        // the two stores never have it open together.
        store.reset();
        return Make();
    }
};

// Compares floats by their bit pattern, because == is too lenient: -0.0f == 0.0f holds although
// the patterns are 0x80000000 and 0.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <class Backend> class PreferenceStoreTest : public ::testing::Test {
protected:
    // Must stay above the store: members are built in this order and destroyed in reverse, so the
    // SQLite store is closed before its folder goes.
    Backend backend;
    std::unique_ptr<PreferenceStore> store = backend.Make();
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PreferenceStoreTest, Backends);

TYPED_TEST(PreferenceStoreTest, MissingKeysAnswerTheCallersDefault) {
    // The fixture is a base class that depends on the type parameter, so its members are found
    // only through this->.
    PreferenceStore& s = *this->store;
    EXPECT_FALSE(s.HasKey("CurrentLevel"));
    EXPECT_EQ(s.GetInt("CurrentLevel", 0), 0);
    EXPECT_EQ(s.GetInt("PlayerMoney", 200), 200);
    EXPECT_EQ(s.GetFloat("FailRate6", 0.4f), 0.4f);
    EXPECT_EQ(s.GetString("CurrentBalance", "0"), "0");
    EXPECT_EQ(s.GetString("UserID"), "");
}

TYPED_TEST(PreferenceStoreTest, ValuesAreTypedAndOtherTypesAnswerTheirDefault) {
    PreferenceStore& s = *this->store;
    ASSERT_TRUE(s.SetInt("i", 7));
    ASSERT_TRUE(s.SetFloat("f", 2.5f));
    // The text has the same digit as the integer above, so a store that converted between types
    // would answer 7 from GetInt("s", -1) instead of -1.
    ASSERT_TRUE(s.SetString("s", "7"));
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // -1, -1.0 and "none" are the defaults passed below, so each row shows which getter answered.
    const Case cases[] = {{"i", 7, -1.0f, "none"}, {"f", -1, 2.5f, "none"}, {"s", -1, -1.0f, "7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(s.HasKey(c.key));
        EXPECT_EQ(s.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(s.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(s.GetString(c.key, "none"), c.asString);
    }
}

TYPED_TEST(PreferenceStoreTest, OverwriteReplacesValueAndType) {
    PreferenceStore& s = *this->store;
    ASSERT_TRUE(s.SetInt("k", 1));
    ASSERT_TRUE(s.SetInt("k", 2));
    EXPECT_EQ(s.GetInt("k", 0), 2);
    // A key holds one value whatever its type: once the text is written, GetInt must fall back to
    // its default and not find the earlier 2.
    ASSERT_TRUE(s.SetString("k", "two"));
    EXPECT_EQ(s.GetInt("k", -1), -1);
    EXPECT_EQ(s.GetString("k"), "two");
    ASSERT_TRUE(s.SetFloat("k", 0.5f));
    EXPECT_EQ(s.GetString("k", "none"), "none");
    EXPECT_EQ(s.GetFloat("k", 0.0f), 0.5f);
}

TYPED_TEST(PreferenceStoreTest, ExtremeNumbersComeBackExactly) {
    PreferenceStore& s = *this->store;
    for (int value : {INT_MIN, -1, 0, 1, INT_MAX}) {
        ASSERT_TRUE(s.SetInt("int", value));
        // The default 12345 is none of the values tried, so a lost value can't pass for a stored
        // one.
        EXPECT_EQ(s.GetInt("int", 12345), value);
    }
    // Values that a detour through short decimal text or a plain == would get wrong: a fraction
    // with no exact binary form, negative zero, the smallest and largest floats and both
    // infinities.
    const float floats[] = {0.1f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity(),
                            1.0f};
    for (float value : floats) {
        ASSERT_TRUE(s.SetFloat("float", value));
        EXPECT_EQ(Bits(s.GetFloat("float", 12345.0f)), Bits(value)) << value;
    }
}

TYPED_TEST(PreferenceStoreTest, NaNIsRefusedWithALogLineAndTheOldValueStays) {
    PreferenceStore& s = *this->store;
    ASSERT_TRUE(s.SetFloat("FailRate4", 0.3f));
    // Started after the good write, so the one error counted below belongs to the refused NaN.
    test::LogCapture log;
    EXPECT_FALSE(s.SetFloat("FailRate4", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(s.GetFloat("FailRate4", 0.0f), 0.3f);
}

TYPED_TEST(PreferenceStoreTest, KeysAndValuesAreStoredVerbatim) {
    PreferenceStore& s = *this->store;
    // Strings with a zero byte are built with an explicit length, as the constructor would
    // otherwise stop at the zero: "nul\0inside" is 3 + 1 + 6 = 10 bytes. The others try SQL
    // quoting, pattern wildcards, non-ASCII text, invalid UTF-8, emptiness and size.
    const std::string samples[] = {
        "plain",    "O'Brien's \"quoted\" value", "'); DROP TABLE prefs; --",     "' OR '1'='1",
        "%_\\*?[]", "关卡 ✓ 😀 Ünïcödé",           std::string("nul\0inside", 10), std::string("\0", 1),
        "",         "line\nbreak\r\ttab",         "\xFF\xFE not UTF-8",           std::string(100'000, 'x'),
    };
    // Every sample is both a key and a value (the value differs from its key), all stored before
    // any is read, so one key clobbering another would show.
    for (const auto& sample : samples)
        ASSERT_TRUE(s.SetString(sample, "v:" + sample)) << sample.size();
    for (const auto& sample : samples) {
        EXPECT_TRUE(s.HasKey(sample)) << sample.size();
        EXPECT_EQ(s.GetString(sample, "missing"), "v:" + sample) << sample.size();
    }
    // From here on s must not be used: with SQLite, Reopen has destroyed the object it refers to,
    // so the loop below goes through this->store.
    this->store = this->backend.Reopen(std::move(this->store));
    for (const auto& sample : samples)
        EXPECT_EQ(this->store->GetString(sample, "missing"), "v:" + sample);
}

TYPED_TEST(PreferenceStoreTest, DeleteKeyRemovesOneKeyAndDeleteAllEveryKey) {
    PreferenceStore& s = *this->store;
    ASSERT_TRUE(s.SetInt("a", 1));
    ASSERT_TRUE(s.SetString("b", "2"));
    ASSERT_TRUE(s.SetFloat("c", 3.0f));
    EXPECT_TRUE(s.DeleteKey("a"));
    // Deleting a key that was never set counts as success; false is left for a delete that could
    // not be done.
    EXPECT_TRUE(s.DeleteKey("never-set"));
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("a", 9), 9);
    EXPECT_EQ(s.GetString("b"), "2");

    EXPECT_TRUE(s.DeleteAll());
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(s.HasKey(key)) << key;
    EXPECT_EQ(s.GetFloat("c", -1.0f), -1.0f);
    ASSERT_TRUE(s.SetInt("a", 5));
    EXPECT_EQ(s.GetInt("a", 0), 5);
}

TYPED_TEST(PreferenceStoreTest, ValuesOutliveTheStore) {
    ASSERT_TRUE(this->store->SetInt("CurrentLevel", 42));
    ASSERT_TRUE(this->store->SetString("CurrentBalance", "12.5"));
    // The deletion has to last as well as the write, so the value set just before must not come
    // back after reopening.
    ASSERT_TRUE(this->store->DeleteKey("CurrentBalance"));
    this->store = this->backend.Reopen(std::move(this->store));
    EXPECT_EQ(this->store->GetInt("CurrentLevel", 0), 42);
    EXPECT_FALSE(this->store->HasKey("CurrentBalance"));
}

TEST(MemoryPreferenceStore, FailingWritesChangeNothing) {
    MemoryPreferenceStore store;
    ASSERT_TRUE(store.SetInt("k", 1));
    store.SetFailWrites(true);
    EXPECT_FALSE(store.SetInt("k", 2));
    EXPECT_FALSE(store.SetString("other", "x"));
    EXPECT_FALSE(store.DeleteKey("k"));
    EXPECT_FALSE(store.DeleteAll());
    // Reads go on working while writes fail, and the first value 1 shows that neither the
    // overwrite nor the two deletions took effect.
    EXPECT_EQ(store.GetInt("k", 0), 1);
    EXPECT_FALSE(store.HasKey("other"));
}

// Reads in binary so the bytes compare exactly; a file that can't be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SqlitePreferenceStore, UsesWalModeInItsOwnFile) {
    test::TempFolder folder;
    auto store = SqlitePreferenceStore::Open(folder.Path());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetInt("k", 1));
    EXPECT_EQ(store->File(), folder.Path() / "prefs.sqlite3");
    sqlite3* db = nullptr;
    // SQLite records WAL mode in the database file itself, so a second, plain connection sees what
    // the store chose.
    ASSERT_EQ(sqlite3_open(store->File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    // The text belongs to the statement, so it has to be compared before sqlite3_finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

TEST(SqlitePreferenceStore, AMissingFolderIsRefusedAndADamagedFileKeptAsideForAFreshOne) {
    test::TempFolder folder;
    test::LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(folder.Path() / "missing"), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);

    // A damaged file may still hold the player's progress for a repair tool; it must survive.
    const std::filesystem::path file = folder.Path() / SqlitePreferenceStore::kFileName;
    const std::string garbage(4096, '\x5a');
    // The temporary stream closes at the end of this statement, so all 4096 bytes are in the file
    // before the store opens it.
    std::ofstream(file, std::ios::binary) << garbage;
    // Drops the error from the missing folder, so the count below is of the damaged file's alone.
    log.Clear();
    SqlitePreferenceStore::OpenReport report;
    auto store = SqlitePreferenceStore::Open(folder.Path(), &report);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(report.repaired);
    EXPECT_EQ(report.salvaged, 0u);
    EXPECT_EQ(ReadFile(report.keptAs), garbage);
    EXPECT_EQ(report.keptAs.parent_path(), folder.Path());
    EXPECT_TRUE(store->SetInt("CurrentLevel", 4));
    EXPECT_EQ(store->GetInt("CurrentLevel", 0), 4);
}

TEST(SqlitePreferenceStore, ForeignValuesAnswerDefaults) {
    test::TempFolder folder;
    auto store = SqlitePreferenceStore::Open(folder.Path());
    ASSERT_NE(store, nullptr);
    // Rows no setter of ours writes: an integer wider than int, a NULL and a blob.
    sqlite3* db = nullptr;
    // The rows go in through a second connection, past the store's own checks. The wide value is 2
    // to the power 40, far above INT_MAX; cut to 32 bits it would read 0, so the expected -1 also
    // rules out silent truncation.
    ASSERT_EQ(sqlite3_open(store->File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES (CAST('wide' AS BLOB), 1099511627776),"
                           " (CAST('null' AS BLOB), NULL), (CAST('blob' AS BLOB), x'0102')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    for (const char* key : {"wide", "null", "blob"}) {
        SCOPED_TRACE(key);
        // Such a row still counts as present, although each typed getter answers its default for
        // it.
        EXPECT_TRUE(store->HasKey(key));
        EXPECT_EQ(store->GetInt(key, -1), -1);
        EXPECT_EQ(store->GetFloat(key, -1.0f), -1.0f);
        EXPECT_EQ(store->GetString(key, "none"), "none");
    }
}

} // namespace
