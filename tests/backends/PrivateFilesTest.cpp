// The player's files on a shared machine: whatever the umask, every file the stores make is 0600
// (SQLite's write-ahead log and shared-memory files too) and every folder 0700; a file an older
// build left readable to others is narrowed when it is opened.

#include "engine/base/PrivateFiles.h"
#include "backends/TempFolder.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "engine/base/DataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace pv;
namespace fs = std::filesystem;

namespace {

unsigned Mode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets a permissive umask while it lives, as a shell with umask 0 would.
class OpenUmask {
public:
    OpenUmask() : m_old(::umask(0)) {}
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;
    ~OpenUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(PrivateFiles, EveryFileTheStoresMakeIsTheOwnersAlone) {
    test::TempFolder data;
    OpenUmask umask;
    auto prefs = SqlitePreferenceStore::Open(data.Path());
    ASSERT_NE(prefs, nullptr);
    ASSERT_TRUE(prefs->SetInt("CurrentLevel", 3)); // the log and shared memory exist while open
    SqliteObjectDatabase db;
    const fs::path folder = data.Path() / "DatabasePath" / "deeper";
    ASSERT_TRUE(db.Open(folder, 1));
    ASSERT_TRUE(db.DeclareTable({"t_CommonTable", {{"Key", DbType::Int}}, "Key"}));

    struct Case {
        fs::path path;
        unsigned mode;
    };
    const std::string prefsFile = (data.Path() / SqlitePreferenceStore::kFileName).string();
    const std::string dbFile = (folder / SqliteObjectDatabase::FileName(1)).string();
    const Case cases[] = {
        {prefsFile, 0600},       {prefsFile + "-wal", 0600}, {prefsFile + "-shm", 0600},   {dbFile, 0600},
        {dbFile + "-wal", 0600}, {dbFile + "-shm", 0600},    {folder.parent_path(), 0700}, {folder, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        ASSERT_TRUE(fs::exists(c.path));
        EXPECT_EQ(Mode(c.path), c.mode);
    }
}

TEST(PrivateFiles, AReadableFileOfAnOlderBuildIsNarrowedAndAFolderMadeForTheDataIsPrivate) {
    test::TempFolder data;
    OpenUmask umask;
    const fs::path file = data.Path() / SqlitePreferenceStore::kFileName;
    {
        auto prefs = SqlitePreferenceStore::Open(data.Path());
        ASSERT_TRUE(prefs && prefs->SetInt("CurrentLevel", 3));
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    auto prefs = SqlitePreferenceStore::Open(data.Path());
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->GetInt("CurrentLevel", 0), 3);
    EXPECT_EQ(Mode(file), 0600u);

    // The data folder and the folders above it that the game makes.
    const fs::path made = data.Path() / "xdg" / "plumvale";
    const auto resolved = DataFolder::Resolve(made.string(), [](const char*) { return std::nullopt; });
    ASSERT_TRUE(resolved) << resolved.Error;
    EXPECT_EQ(Mode(made), 0700u);
    EXPECT_EQ(Mode(made.parent_path()), 0700u);
}

TEST(PrivateFiles, AnAtomicWriteLeavesTheOldTextOrTheNewAndIsPrivate) {
    test::TempFolder data;
    OpenUmask umask;
    const fs::path file = data.Path() / "device_id";
    std::error_code ec;
    ASSERT_TRUE(PrivateFiles::WriteAtomically(file, "first\n", ec)) << ec.message();
    ASSERT_TRUE(PrivateFiles::WriteAtomically(file, "second\n", ec)) << ec.message();
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "second");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
}

} // namespace
