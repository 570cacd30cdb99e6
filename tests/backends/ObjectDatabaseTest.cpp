/*
 * Runs one set of tests against both the in-memory and the SQLite database through the
 * ObjectDatabase interface, so the two have to agree on results, record order and the number of
 * error lines logged. The shared fixture opens a database in a temporary folder and declares the
 * level table, since a table must be declared before records go in. Refusals show as false or an
 * empty optional, and a LogCapture created just before them counts their log lines. The last tests
 * use SQLite alone and look at the files on disk.
 */
#include "LogCapture.h"
#include "TempFolder.h"
#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/sqlite/SqliteObjectDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace pv;

namespace {

// The game's level results: the shape this database exists for.
DbTableSchema LevelTable() {
    // The order of the columns is part of the layout: a later declaration may add to the end but
    // not rearrange.
    return {"t_CommonTable",
            {{"Key", DbType::Int},
             {"Star", DbType::Int},
             {"Score", DbType::Int},
             {"FailCount", DbType::Int},
             {"RetryCount", DbType::Int}},
            "Key"};
}

// Sets the five columns in LevelTable's order, so a record made here can be compared whole with
// what SelectAll returns.
DbRecord Level(std::int64_t key, std::int64_t star, std::int64_t score, std::int64_t fails = 0,
               std::int64_t retries = 0) {
    return DbRecord{
        {{"Key", key}, {"Star", star}, {"Score", score}, {"FailCount", fails}, {"RetryCount", retries}}};
}

// Keyed by text, unlike the level table, so key lookups with strings are covered too.
DbTableSchema NoteTable() {
    return {"notes", {{"Name", DbType::Text}, {"Body", DbType::Text}}, "Name"};
}

struct MemoryBackend {
    std::unique_ptr<ObjectDatabase> Make() { return std::make_unique<MemoryObjectDatabase>(); }
};

struct SqliteBackend {
    std::unique_ptr<ObjectDatabase> Make() { return std::make_unique<SqliteObjectDatabase>(); }
};

// Instantiated once for each backend type. A test gets its own folder and database, so nothing
// carries over from one to the next.
template <class Backend> class ObjectDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database->Open(Folder()));
        ASSERT_TRUE(database->DeclareTable(LevelTable()));
    }
    // A subfolder of the temporary one, which leaves room beside it for neighbours that a delete
    // must not touch.
    std::filesystem::path Folder() const { return temp.Path() / "DatabasePath"; }
    std::vector<DbRecord> All(std::string_view table = "t_CommonTable") {
        // An empty optional means the table could not be read; an empty list means it has no
        // records. The helper reports the first case as a failure and then carries on with no
        // records.
        auto records = database->SelectAll(table);
        EXPECT_TRUE(records.has_value());
        return records.value_or(std::vector<DbRecord>{});
    }

    test::TempFolder temp;
    // Declared after the folder and so destroyed before it, while the files it may hold open are
    // still in place.
    std::unique_ptr<ObjectDatabase> database = Backend().Make();
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(ObjectDatabaseTest, Backends);

TYPED_TEST(ObjectDatabaseTest, InsertCountAndSelectAllInInsertionOrder) {
    ObjectDatabase& db = *this->database;
    // A key that is not there counts as 0. An empty optional is kept for questions that cannot be
    // answered, such as a bad table name.
    EXPECT_EQ(db.CountByKey("t_CommonTable", std::int64_t{5}), 0);
    EXPECT_TRUE(this->All().empty());
    // Keys out of order, and the guided level's -1, to show the order is insertion, not key.
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(5, 2, 900)));
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(-1, 3, 100)));
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(0, 1, 50, 4, 2)));
    EXPECT_EQ(db.CountByKey("t_CommonTable", std::int64_t{5}), 1);
    EXPECT_EQ(db.CountByKey("t_CommonTable", std::int64_t{6}), 0);
    const std::vector<DbRecord> expected = {Level(5, 2, 900), Level(-1, 3, 100), Level(0, 1, 50, 4, 2)};
    EXPECT_EQ(this->All(), expected);
}

TYPED_TEST(ObjectDatabaseTest, InsertFillsLeftOutColumnsAndRefusesADuplicateKey) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(
        db.Insert("t_CommonTable", DbRecord{{{"Key", std::int64_t{3}}, {"FailCount", std::int64_t{1}}}}));
    // Starts after the successful insert, so the one line expected is that of the refused
    // duplicate.
    test::LogCapture log;
    EXPECT_FALSE(db.Insert("t_CommonTable", Level(3, 3, 3000)));
    EXPECT_EQ(log.Errors().size(), 1u);
    // The columns left out were stored as 0, and the refused record with the same key overwrote
    // none of them.
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(3, 0, 0, 1, 0)});
}

TYPED_TEST(ObjectDatabaseTest, UpdateChangesTheNamedFieldsOfTheRecordWithThatKey) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(1, 1, 100, 2, 0)));
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(2, 2, 200)));
    EXPECT_TRUE(db.Update("t_CommonTable", Level(1, 3, 150, 2, 1)));
    // Only Score is named, so it goes from 200 to 250 while Star keeps its 2.
    EXPECT_TRUE(
        db.Update("t_CommonTable", DbRecord{{{"Key", std::int64_t{2}}, {"Score", std::int64_t{250}}}}));
    // Naming the key alone changes nothing but still succeeds, because the record exists.
    EXPECT_TRUE(db.Update("t_CommonTable", DbRecord{{{"Key", std::int64_t{2}}}}));
    EXPECT_EQ(this->All(), (std::vector<DbRecord>{Level(1, 3, 150, 2, 1), Level(2, 2, 250)}));

    test::LogCapture log;
    // Updating a key that is not there fails and does not create the record.
    EXPECT_FALSE(db.Update("t_CommonTable", Level(9, 1, 1)));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(db.CountByKey("t_CommonTable", std::int64_t{9}), 0);
}

TYPED_TEST(ObjectDatabaseTest, MisshapenRecordsAreRefusedAndChangeNothing) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(1, 1, 100)));
    // One fault in each record, except that the last pairs a good key with a column name
    // containing SQL. Where the key is 1 it matches the stored record, so an update applied in
    // part would show in the final comparison.
    const DbRecord bad[] = {
        DbRecord{{{"Star", std::int64_t{1}}}},                                  // no key
        DbRecord{{{"Key", std::int64_t{1}}, {"Coins", std::int64_t{5}}}},       // not a column
        DbRecord{{{"Key", std::int64_t{1}}, {"Star", std::string("3")}}},       // text in an int column
        DbRecord{{{"Key", std::string("1")}}},                                  // text key
        DbRecord{{{"Key", std::int64_t{1}}, {"Key", std::int64_t{2}}}},         // a field twice
        DbRecord{{{"Key", std::int64_t{1}}, {"Star\"; DROP", std::int64_t{2}}}} // a name no column has
    };
    test::LogCapture log;
    for (const auto& record : bad) {
        EXPECT_FALSE(db.Insert("t_CommonTable", record));
        EXPECT_FALSE(db.Update("t_CommonTable", record));
    }
    // Six records, each refused by both Insert and Update, give twelve lines: one for each
    // refusal.
    EXPECT_EQ(log.Errors().size(), 2 * std::size(bad));
    // A key of the wrong type is an error, not a count of 0.
    EXPECT_EQ(db.CountByKey("t_CommonTable", std::string("1")), std::nullopt);
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(1, 1, 100)});
}

TYPED_TEST(ObjectDatabaseTest, TextValuesAreStoredVerbatim) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.DeclareTable(NoteTable()));
    // Text with quotes, SQL, several scripts, an embedded zero byte and wildcard characters. The
    // length 10 is given for the zero-byte sample because a plain literal would end at that byte:
    // three letters, the zero and six more.
    const std::string samples[] = {"'); DROP TABLE notes; --",
                                   "O'Brien \"quoted\"",
                                   "关卡 ✓ 😀",
                                   std::string("nul\0inside", 10),
                                   "",
                                   "%_\\?*"};
    std::vector<DbRecord> expected;
    for (const auto& sample : samples) {
        // The sample is used both as key and within the body, so it has to survive storing in
        // either place as well as the lookup below.
        expected.push_back(DbRecord{{{"Name", sample}, {"Body", "body of " + sample}}});
        ASSERT_TRUE(db.Insert("notes", expected.back()));
    }
    // Exactly 1 also shows that % and _ are compared as characters and not as patterns.
    for (const auto& sample : samples)
        EXPECT_EQ(db.CountByKey("notes", sample), 1) << sample;
    EXPECT_EQ(this->All("notes"), expected);
    EXPECT_EQ(this->All().size(), 0u);
}

TYPED_TEST(ObjectDatabaseTest, InvalidTableNamesAreRefusedByEveryOperation) {
    ObjectDatabase& db = *this->database;
    // Among them are a leading digit, a quote, a space, a letter outside ASCII, SQLite's own
    // "sqlite_" prefix in two spellings, 65 characters, and a zero byte that would cut the name
    // short if it were read as a C string.
    const std::string names[] = {"",
                                 "1table",
                                 "t_CommonTable; DROP TABLE t_CommonTable",
                                 "t\"x",
                                 "a b",
                                 "tablé",
                                 "sqlite_master",
                                 "SQLITE_schema",
                                 std::string(65, 'a'),
                                 std::string("t\0x", 3)};
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(1, 1, 1)));
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        DbTableSchema schema = LevelTable();
        // The rest of the schema is valid, so the name is the only ground for refusal.
        schema.Name = name;
        EXPECT_FALSE(db.DeclareTable(schema));
        EXPECT_FALSE(db.Insert(name, Level(2, 1, 1)));
        EXPECT_FALSE(db.Update(name, Level(1, 1, 1)));
        EXPECT_EQ(db.CountByKey(name, std::int64_t{1}), std::nullopt);
        EXPECT_EQ(db.SelectAll(name), std::nullopt);
        // Fails because the name is invalid. Dropping a table that has a valid name but does not
        // exist succeeds, as a later test shows.
        EXPECT_FALSE(db.DropTable(name));
    }
    DbTableSchema badColumn = LevelTable();
    badColumn.Name = "other";
    badColumn.Columns.push_back({"Bad Column", DbType::Int});
    // One bad column name refuses the whole table, and none of it is left behind.
    EXPECT_FALSE(db.DeclareTable(badColumn));
    EXPECT_EQ(db.SelectAll("other"), std::nullopt);
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(1, 1, 1)});
}

TYPED_TEST(ObjectDatabaseTest, RecordsOutliveClosingAndDropTableForgetsThem) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(7, 3, 700)));
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    // A closed database refuses work and does not reopen itself.
    EXPECT_FALSE(db.Insert("t_CommonTable", Level(8, 1, 1)));
    ASSERT_TRUE(db.Open(this->Folder()));
    // Known from the earlier launch even before this launch declares it.
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(7, 3, 700)});
    // Declaring the same layout again keeps the records, so a program can declare its tables at
    // each start.
    ASSERT_TRUE(db.DeclareTable(LevelTable()));
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(7, 3, 700)});

    EXPECT_TRUE(db.DropTable("t_CommonTable"));
    // The second drop succeeds as well: the table being gone is the result asked for.
    EXPECT_TRUE(db.DropTable("t_CommonTable"));
    // An empty optional and not an empty list: the table itself is unknown until it is declared
    // again.
    EXPECT_EQ(db.SelectAll("t_CommonTable"), std::nullopt);
    EXPECT_FALSE(db.Insert("t_CommonTable", Level(1, 1, 1)));
    ASSERT_TRUE(db.DeclareTable(LevelTable()));
    EXPECT_TRUE(this->All().empty());
}

TYPED_TEST(ObjectDatabaseTest, ALaterLayoutMayAddColumnsButNotChangeThem) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(1, 2, 300)));
    // Adds to the end only, which is the one change allowed. The record stored earlier then reads
    // as empty text and 0 in the new columns.
    DbTableSchema grown = LevelTable();
    grown.Columns.push_back({"Note", DbType::Text});
    grown.Columns.push_back({"BestTime", DbType::Int});
    ASSERT_TRUE(db.DeclareTable(grown));
    DbRecord old = Level(1, 2, 300);
    old.Set("Note", std::string()).Set("BestTime", std::int64_t{0});
    EXPECT_EQ(this->All(), std::vector<DbRecord>{old});

    // Each variant breaks one rule: Star becomes text, the key moves to Star, the two added
    // columns are missing again, or Star and Score change places.
    DbTableSchema retyped = grown;
    retyped.Columns[1].Type = DbType::Text;
    DbTableSchema rekeyed = grown;
    rekeyed.PrimaryKey = "Star";
    DbTableSchema shrunk = LevelTable();
    DbTableSchema reordered = grown;
    std::swap(reordered.Columns[1], reordered.Columns[2]);
    for (const auto* schema : {&retyped, &rekeyed, &shrunk, &reordered})
        EXPECT_FALSE(db.DeclareTable(*schema));
    EXPECT_EQ(this->All(), std::vector<DbRecord>{old});
    // The refusals leave the table usable, and a record that names only the first five columns is
    // still accepted.
    EXPECT_TRUE(db.Insert("t_CommonTable", Level(2, 1, 1)));
}

TYPED_TEST(ObjectDatabaseTest, DeleteDatabaseForgetsOnlyThatNumber) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(1, 1, 1)));
    // Opening another number switches this object over to it. The fixture's call gave no number,
    // and the record it stored is found under number 1 at the end.
    ASSERT_TRUE(db.Open(this->Folder(), 2));
    ASSERT_TRUE(db.DeclareTable(LevelTable()));
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(2, 2, 2)));

    // Deleting the open one closes it first.
    EXPECT_TRUE(db.DeleteDatabase(this->Folder(), 2));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_TRUE(db.Open(this->Folder(), 2));
    // The table has gone along with its records, so the number starts again as if never used.
    EXPECT_EQ(db.SelectAll("t_CommonTable"), std::nullopt);
    ASSERT_TRUE(db.Open(this->Folder() / "", 1));
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(1, 1, 1)});
}

TYPED_TEST(ObjectDatabaseTest, DeleteFolderContentsForgetsEverythingInside) {
    ObjectDatabase& db = *this->database;
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(1, 1, 1)));
    ASSERT_TRUE(db.Open(this->Folder() / "nested", 3));
    ASSERT_TRUE(db.DeclareTable(LevelTable()));
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(3, 3, 3)));
    // Begins with the same letters as the folder being emptied, so comparing paths as plain text
    // would wrongly include it.
    const std::filesystem::path sibling = this->temp.Path() / "DatabasePathOther";
    ASSERT_TRUE(db.Open(sibling, 1));
    ASSERT_TRUE(db.DeclareTable(LevelTable()));
    ASSERT_TRUE(db.Insert("t_CommonTable", Level(4, 4, 4)));
    // Goes back into the folder to be emptied, so the delete has to close an open database first.
    ASSERT_TRUE(db.Open(this->Folder(), 1));

    EXPECT_TRUE(db.DeleteFolderContents(this->Folder() / ""));
    EXPECT_FALSE(db.IsOpen());
    // Both the folder's own database and the one nested below it must have lost their tables.
    for (const auto& [where, number] :
         {std::pair{this->Folder(), 1}, std::pair{this->Folder() / "nested", 3}}) {
        ASSERT_TRUE(db.Open(where, number));
        EXPECT_EQ(db.SelectAll("t_CommonTable"), std::nullopt) << where;
    }
    // A folder whose name merely starts the same is another folder.
    ASSERT_TRUE(db.Open(sibling, 1));
    EXPECT_EQ(this->All(), std::vector<DbRecord>{Level(4, 4, 4)});
    test::LogCapture log;
    EXPECT_FALSE(db.DeleteFolderContents(""));
    EXPECT_FALSE(db.DeleteFolderContents("/"));
    // Both paths are refused, with one line logged for each.
    EXPECT_EQ(log.Errors().size(), 2u);
}

// On disk: what the delete operations touch, file by file.
class SqliteObjectDatabaseFiles : public ::testing::Test {
protected:
    // Leaves database 2 open on purpose, because the first test expects its write-ahead file to
    // exist. The two text files mark what must stay: one outside the folder, one inside it that
    // belongs to no database.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directories(dbFolder));
        std::ofstream(outside / "keep.txt") << "outside";
        for (int number : {1, 2}) {
            ASSERT_TRUE(db.Open(dbFolder, number));
            ASSERT_TRUE(db.DeclareTable(LevelTable()));
            ASSERT_TRUE(db.Insert("t_CommonTable", Level(number, 1, 1)));
        }
        std::ofstream(dbFolder / "notes.txt") << "inside";
    }

    // Must come first, as both paths below are initialised from it. The database comes last and is
    // therefore closed before the folder goes.
    test::TempFolder temp;
    const std::filesystem::path dbFolder = temp.Path() / "DatabasePath";
    const std::filesystem::path outside = temp.Path();
    SqliteObjectDatabase db;
};

TEST_F(SqliteObjectDatabaseFiles, DeleteDatabaseRemovesOnlyThatDatabasesFiles) {
    // SQLite keeps this file beside a database while it is in use, so the check below has more
    // than the main file to find gone.
    EXPECT_TRUE(std::filesystem::exists(dbFolder / "db2.sqlite3-wal"));
    ASSERT_TRUE(db.DeleteDatabase(dbFolder, 2));
    for (const char* name : {"db2.sqlite3", "db2.sqlite3-wal", "db2.sqlite3-shm"})
        EXPECT_FALSE(std::filesystem::exists(dbFolder / name)) << name;
    for (const char* name : {"db1.sqlite3", "notes.txt"})
        EXPECT_TRUE(std::filesystem::exists(dbFolder / name)) << name;
    ASSERT_TRUE(db.Open(dbFolder, 1));
    // Database 1 holds a single record whose key is its own number, so finding it shows that the
    // right file was kept.
    EXPECT_EQ(db.CountByKey("t_CommonTable", std::int64_t{1}), 1);
}

TEST_F(SqliteObjectDatabaseFiles, DeleteFolderContentsStaysInsideTheFolder) {
    // A link inside pointing out: the link goes, what it points at stays.
    std::filesystem::create_directory_symlink(outside, dbFolder / "link-out");
    // Folders within folders, so removing only the top level would fail on one that is not empty.
    std::filesystem::create_directories(dbFolder / "sub" / "deeper");
    std::ofstream(dbFolder / "sub" / "deeper" / "f") << "x";
    ASSERT_TRUE(db.DeleteFolderContents(dbFolder));
    // The folder itself remains; only what is in it goes.
    EXPECT_TRUE(std::filesystem::is_directory(dbFolder));
    EXPECT_TRUE(std::filesystem::is_empty(dbFolder));
    // The link leads to the parent folder where this file lies, so following it while deleting
    // would have removed the file.
    EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt"));
    EXPECT_FALSE(db.IsOpen());
}

// The folder named is itself a link here, not an entry inside. It is refused as a whole, and the
// database files behind it stay.
TEST_F(SqliteObjectDatabaseFiles, AFolderThatIsALinkIsNotEmptied) {
    const std::filesystem::path link = temp.Path() / "linked";
    std::filesystem::create_directory_symlink(dbFolder, link);
    test::LogCapture log;
    EXPECT_FALSE(db.DeleteFolderContents(link));
    EXPECT_FALSE(db.DeleteFolderContents(link / ""));
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dbFolder / "db1.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dbFolder / "notes.txt"));
}

TEST(SqliteObjectDatabase, ADamagedFileIsKeptAsideAndAFreshOneTakesItsPlace) {
    test::TempFolder temp;
    const std::filesystem::path file = temp.Path() / SqliteObjectDatabase::FileName(1);
    // 2048 equal bytes, which lack the header that a SQLite file starts with. The unnamed stream
    // is closed at the end of the statement, so the bytes are on disk before Open reads them.
    std::ofstream(file, std::ios::binary) << std::string(2048, '\x13');
    SqliteObjectDatabase db;
    test::LogCapture log;
    // Damage does not make Open fail. It succeeds with a new file and reports the event through
    // RepairedOnOpen and one error line.
    ASSERT_TRUE(db.Open(temp.Path(), 1));
    EXPECT_TRUE(db.RepairedOnOpen());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(db.DamagedFile()), 2048u) << "the damaged file is kept as it was";
    // The damaged copy stays in the same folder as the new database.
    EXPECT_EQ(db.DamagedFile().parent_path(), temp.Path());
    // The replacement has no tables, so the layout must be declared before a record can go in.
    ASSERT_TRUE(db.DeclareTable(LevelTable()));
    EXPECT_TRUE(db.Insert("t_CommonTable", Level(1, 3, 900)));
}

} // namespace
