// A database file damaged in the middle: the store sets it aside untouched, starts a fresh file and
// keeps every key or record that still reads, on both sides of the damaged page.

#include "backends/LogCapture.h"
#include "backends/TempFolder.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace pv;
namespace fs = std::filesystem;

namespace {

constexpr int kCount = 4000;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites page `page` (counted from 1, 4096 bytes) with bytes no page holds.
void DamagePage(const fs::path& file, int page) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(page - 1) * 4096);
    for (int i = 0; i < 4096; ++i)
        out.put(static_cast<char>(0xA5 ^ (i * 7)));
}

std::string Key(int i) {
    return fmt::format("Key{:05}", i);
}

TEST(Salvage, ADamagedPreferenceFileGivesUpOnlyTheKeysOfItsDamagedPage) {
    test::TempFolder folder;
    {
        auto store = SqlitePreferenceStore::Open(folder.Path());
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < kCount; ++i)
            ASSERT_TRUE(i % 2 ? store->SetInt(Key(i), i)
                              : store->SetString(Key(i), fmt::format("text {}", i)));
    } // the last connection folds the log into the file
    const fs::path file = folder.Path() / SqlitePreferenceStore::kFileName;
    ASSERT_GT(fs::file_size(file), 20u * 4096);
    DamagePage(file, 12);
    const std::string damaged = ReadAll(file);

    test::LogCapture log;
    SqlitePreferenceStore::OpenReport report;
    auto store = SqlitePreferenceStore::Open(folder.Path(), &report);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(report.repaired);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(ReadAll(report.keptAs), damaged);
    EXPECT_FALSE(report.complete);

    int kept = 0;
    for (int i = 0; i < kCount; ++i) {
        if (!store->HasKey(Key(i))) continue;
        ++kept;
        if (i % 2)
            EXPECT_EQ(store->GetInt(Key(i), -1), i) << Key(i);
        else
            EXPECT_EQ(store->GetString(Key(i)), fmt::format("text {}", i)) << Key(i);
    }
    EXPECT_EQ(static_cast<std::size_t>(kept), report.salvaged);
    // One leaf page holds under two hundred of these keys; the rest, before and after it, are there.
    EXPECT_GT(kept, kCount - 200);
    EXPECT_LT(kept, kCount);
    EXPECT_TRUE(store->HasKey(Key(0)));
    EXPECT_TRUE(store->HasKey(Key(kCount - 1)));
}

TEST(Salvage, ADamagedLevelDatabaseGivesUpOnlyTheRecordsOfItsDamagedPage) {
    test::TempFolder folder;
    const DbTableSchema table{
        "t_CommonTable", {{"Key", DbType::Int}, {"Star", DbType::Int}, {"Score", DbType::Int}}, "Key"};
    {
        SqliteObjectDatabase db;
        ASSERT_TRUE(db.Open(folder.Path(), 1));
        ASSERT_TRUE(db.DeclareTable(table));
        for (int i = 0; i < kCount; ++i)
            ASSERT_TRUE(db.Insert(table.Name, DbRecord{{{"Key", std::int64_t{i}},
                                                        {"Star", std::int64_t{i % 4}},
                                                        {"Score", std::int64_t{i * 10}}}}));
    }
    const fs::path file = folder.Path() / SqliteObjectDatabase::FileName(1);
    ASSERT_GT(fs::file_size(file), 20u * 4096);
    DamagePage(file, 15);
    const std::string damaged = ReadAll(file);

    test::LogCapture log;
    SqliteObjectDatabase db;
    ASSERT_TRUE(db.Open(folder.Path(), 1));
    ASSERT_TRUE(db.RepairedOnOpen());
    EXPECT_EQ(log.Errors().size(), 1u) << (log.Errors().empty() ? "" : log.Errors()[0]);
    EXPECT_EQ(ReadAll(db.DamagedFile()), damaged);
    ASSERT_TRUE(db.DeclareTable(table)) << "the fresh file has the table as it was";
    const auto records = db.SelectAll(table.Name);
    ASSERT_TRUE(records);
    EXPECT_GT(records->size(), static_cast<std::size_t>(kCount - 400));
    EXPECT_LT(records->size(), static_cast<std::size_t>(kCount));
    for (const DbRecord& record : *records) {
        const std::int64_t key = record.GetInt("Key");
        EXPECT_EQ(record.GetInt("Star"), key % 4);
        EXPECT_EQ(record.GetInt("Score"), key * 10);
    }
    // Playing on: the fresh file takes writes.
    EXPECT_TRUE(db.Insert(
        table.Name,
        DbRecord{{{"Key", std::int64_t{-1}}, {"Star", std::int64_t{3}}, {"Score", std::int64_t{1}}}}));
}

} // namespace
