/*
 * Checks how level results are stored, using real SQLite files in a temporary data folder. The
 * tests save LevelData records through the process-wide DBManager and read them back, sometimes
 * closing the database in between so that the read has to open it again. Because the manager
 * outlives a test, the fixture clears the player data, sets the data folder and lends its own
 * backend each time. Failures come from a file standing where the folder belongs, from a missing
 * backend or data folder, and from a wrapper that refuses writes.
 */
#include "PlayerDataFixture.h"
#include "backends/LogCapture.h"
#include "backends/TempFolder.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "shell/SaveNotice.h"

#include <fstream>

using namespace pv;
namespace fs = std::filesystem;

namespace {

// The level database on disk, whose writes fail while `full` is set, as on a full disk.
class FullDisk final : public ObjectDatabase {
public:
    bool Open(const fs::path& folder, int number) override { return inner.Open(folder, number); }
    void Close() override { inner.Close(); }
    bool IsOpen() const override { return inner.IsOpen(); }
    bool DeclareTable(const DbTableSchema& schema) override { return inner.DeclareTable(schema); }
    bool Insert(std::string_view table, const DbRecord& record) override {
        // The flag is tested first, so a refused write never reaches SQLite and the stored rows
        // stay as they were.
        return !full && inner.Insert(table, record);
    }
    bool Update(std::string_view table, const DbRecord& record) override {
        return !full && inner.Update(table, record);
    }
    std::optional<std::int64_t> CountByKey(std::string_view table, const DbValue& key) override {
        return inner.CountByKey(table, key);
    }
    std::optional<std::vector<DbRecord>> SelectAll(std::string_view table) override {
        return inner.SelectAll(table);
    }
    // Dropping a table is refused like a write, while opening, reading and deleting files still go
    // through when the disk is full.
    bool DropTable(std::string_view table) override { return !full && inner.DropTable(table); }
    bool DeleteDatabase(const fs::path& folder, int number) override {
        return inner.DeleteDatabase(folder, number);
    }
    bool DeleteFolderContents(const fs::path& folder) override { return inner.DeleteFolderContents(folder); }

    SqliteObjectDatabase inner;
    bool full = false;
};

// The level database on disk, in a temporary data folder.
class DBManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ForgetPlayerData();
        GameDefine::SetPersistentDataPath(Data.Path());
        // The manager is given the address of a fixture member, so the pointer is good only as
        // long as this fixture.
        DBManager::Instance().SetDatabase(&Db);
    }
    void TearDown() override {
        test::ForgetPlayerData();
        GameDefine::SetPersistentDataPath({});
    }
    DBManager& Manager() { return DBManager::Instance(); }

    // Declared before Db and therefore destroyed after it, so the database object goes while its
    // folder is still there.
    test::TempFolder Data;
    SqliteObjectDatabase Db;
};

TEST_F(DBManagerTest, KeepsRecordsInItsOwnFolderUnderTheDataFolder) {
    EXPECT_EQ(GameDefine::DatabasePath().string(), (Data.Path() / "DatabasePath").string() + "/");
    EXPECT_EQ(GameDefine::AskScreenShot(), Data.Path() / "Texture" / "Screenshot.jpg");

    EXPECT_TRUE(Manager().GetLevelData().empty()); // creates the folder and the table
    EXPECT_TRUE(fs::is_directory(GameDefine::DatabasePath()));
    const std::vector<LevelData> saved = {{3, 1, 500, 0, 2}, {-1, 3, 900, 0, 0}, {0, 2, 10, 1, 0}};
    for (const LevelData& data : saved)
        EXPECT_TRUE(Manager().SaveLevelData(data));
    EXPECT_TRUE(Manager().SaveLevelData({3, 2, 600, 1, 2})); // the same key updates in place
    Manager().CloseDB();
    EXPECT_FALSE(Manager().IsOpen());

    // Key 3 keeps its first place but carries the values of its second save, and the rows come
    // back in the order first saved (3, -1, 0), not sorted by key.
    const std::vector<LevelData> expected = {{3, 2, 600, 1, 2}, {-1, 3, 900, 0, 0}, {0, 2, 10, 1, 0}};
    EXPECT_EQ(Manager().GetLevelData(), expected);
    EXPECT_TRUE(fs::exists(GameDefine::DatabasePath() / SqliteObjectDatabase::FileName(1)));
}

TEST_F(DBManagerTest, DeletingTheDatabaseEmptiesItsFolderAndLaterSavesStartAfresh) {
    ASSERT_TRUE(Manager().SaveLevelData({0, 3, 100, 0, 0}));
    const fs::path folder = GameDefine::DatabasePath();
    // Nested folders make sure that the deletion works through subfolders too.
    fs::create_directories(folder / "old" / "deeper");
    std::ofstream(folder / "old" / "deeper" / "file.txt") << "x";
    // Sits beside DatabasePath, directly in the data folder, to show that the deletion stops at
    // the database folder.
    const fs::path outside = Data.Path() / "prefs-stand-in";
    std::ofstream(outside) << "kept";

    DBManager::DeleteDataBase();

    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(Manager().GetLevelData().empty());
    EXPECT_TRUE(Manager().SaveLevelData({1, 1, 10, 0, 0}));
    // Level 0, saved before the deletion, must not come back beside level 1.
    EXPECT_EQ(Manager().GetLevelData(), std::vector<LevelData>({{1, 1, 10, 0, 0}}));
}

TEST_F(DBManagerTest, DeletingOneDatabaseNumberLeavesTheOthers) {
    ASSERT_TRUE(Manager().SaveLevelData({0, 3, 100, 0, 0}));
    const fs::path other = GameDefine::DatabasePath() / SqliteObjectDatabase::FileName(2);
    std::ofstream(other) << "another database";

    // The argument picks a database file by number: file 1 disappears as a whole, while file 2
    // stays.
    Manager().DeleteTable(1);

    EXPECT_FALSE(fs::exists(GameDefine::DatabasePath() / SqliteObjectDatabase::FileName(1)));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(Manager().GetLevelData().empty());
    EXPECT_TRUE(Manager().SaveLevelData({4, 1, 1, 0, 0}));

    // Without a database folder there is nothing to delete, and nothing is created.
    fs::remove_all(GameDefine::DatabasePath());
    Manager().CloseDB();
    Manager().DeleteTable(1);
    DBManager::DeleteDataBase();
    EXPECT_FALSE(fs::exists(GameDefine::DatabasePath()));
}

TEST_F(DBManagerTest, FailedOpenIsRetriedByTheNextSave) {
    // Where the folder should be there is a file, so the database cannot open.
    const fs::path folder = Data.Path() / "DatabasePath";
    std::ofstream(folder) << "not a folder";
    test::LogCapture log;
    EXPECT_TRUE(Manager().GetLevelData().empty());
    EXPECT_FALSE(Manager().SaveLevelData({0, 1, 1, 0, 0}));
    EXPECT_FALSE(Manager().IsOpen());
    EXPECT_FALSE(log.Errors().empty());

    fs::remove(folder);
    EXPECT_TRUE(Manager().SaveLevelData({0, 1, 1, 0, 0}));
    // The refused and the repeated save share key 0, so one row is expected.
    EXPECT_EQ(Manager().GetLevelData().size(), 1u);
}

TEST_F(DBManagerTest, WithoutABackendOrDataFolderResultsAreNotKeptAndItSaysSoOnce) {
    for (bool withBackend : {false, true}) {
        SCOPED_TRACE(withBackend ? "no data folder" : "no backend");
        test::ForgetPlayerData();
        GameDefine::SetPersistentDataPath(withBackend ? fs::path() : Data.Path());
        DBManager::Instance().SetDatabase(withBackend ? &Db : nullptr);
        test::LogCapture log;
        EXPECT_TRUE(Manager().GetLevelData().empty());
        EXPECT_FALSE(Manager().SaveLevelData({0, 1, 1, 0, 0}));
        DBManager::DeleteDataBase();
        Manager().DeleteTable(1);
        // Four calls in a row find no usable database, yet a single error is logged for each pass.
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    EXPECT_TRUE(fs::is_empty(Data.Path()));
}

} // namespace

TEST_F(DBManagerTest, RecordsRefusedByAFullDiskAreWrittenWithTheFirstSaveThatWorks) {
    FullDisk disk;
    Manager().SetDatabase(&disk);
    SaveNotice::Reset();
    // Saving while there is room opens the database first, so the refusals below come from the
    // writes alone.
    ASSERT_TRUE(Manager().SaveLevelData({0, 3, 900, 0, 0}));

    disk.full = true;
    EXPECT_FALSE(Manager().SaveLevelData({1, 2, 700, 0, 0}));
    EXPECT_FALSE(Manager().SaveLevelData({2, 1, 100, 0, 0}));
    EXPECT_FALSE(Manager().SaveLevelData({1, 3, 800, 0, 0})); // the newer record of level 1 wins
    // Three saves were refused, for levels 1, 2 and 1 again; the later record replaces the earlier
    // one, which leaves two waiting.
    EXPECT_EQ(Manager().PendingCount(), 2u);
    EXPECT_TRUE(SaveNotice::Failing());

    disk.full = false;
    EXPECT_TRUE(Manager().SaveLevelData({3, 1, 50, 1, 0}));
    EXPECT_EQ(Manager().PendingCount(), 0u);
    EXPECT_FALSE(SaveNotice::Failing());
    Manager().CloseDB();
    const std::vector<LevelData> expected = {
        {0, 3, 900, 0, 0}, {1, 3, 800, 0, 0}, {2, 1, 100, 0, 0}, {3, 1, 50, 1, 0}};
    EXPECT_EQ(Manager().GetLevelData(), expected);
    // The wrapper is local to this test, so the manager must let go of it before it is destroyed;
    // TearDown runs only after that.
    Manager().SetDatabase(&Db);
    SaveNotice::Reset();
}
