// The player's files damaged between two launches: the game must still start, say once what it
// found, and play on with fresh values, keeping the damaged file as it was (set aside when a fresh
// file takes its place).

#include "PlayerDataFixture.h"
#include "backends/LogCapture.h"
#include "backends/ReadOnlyMount.h"
#include "backends/TempFolder.h"
#include "backends/UnprivilegedUser.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using namespace pv;
namespace fs = std::filesystem;

namespace {

// The game's data layer on the files of one data folder, as the start-up wires it.
class DataLayer {
public:
    explicit DataLayer(const fs::path& folder) {
        GameDefine::SetPersistentDataPath(folder);
        m_prefs = SqlitePreferenceStore::Open(folder);
        PlayerPrefsUtil::SetStore(m_prefs.get());
        DBManager::Instance().SetDatabase(&m_db);
    }
    DataLayer(const DataLayer&) = delete;
    DataLayer& operator=(const DataLayer&) = delete;
    ~DataLayer() {
        test::ForgetPlayerData();
        PlayerPrefsUtil::SetStore(nullptr);
        GameDefine::SetPersistentDataPath({});
    }

    PlayerDataModule& Player() { return PlayerDataModule::Instance(); }

private:
    std::unique_ptr<SqlitePreferenceStore> m_prefs;
    SqliteObjectDatabase m_db;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where the damaged `file` is now: set aside beside a fresh one, or still in its place.
fs::path KeptFile(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.find_first_of('-', prefix.size()) == std::string::npos)
            return entry.path();
    }
    return file;
}

void RemoveCompanions(const fs::path& file) {
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> apply;
    bool needsNonRoot = false;
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

// Set while a read-only case runs as root that may not act as another user.
test::ReadOnlyMount* g_rootReadOnly = nullptr;

const Damage kDamages[] = {
    {"replaced by garbage",
     [](const fs::path& file) {
         RemoveCompanions(file);
         std::ofstream out(file, std::ios::binary | std::ios::trunc);
         for (int i = 0; i < 6000; ++i)
             out.put(static_cast<char>((i * 131 + 7) % 251));
     }},
    {"truncated",
     [](const fs::path& file) {
         RemoveCompanions(file);
         // Keeps the header, cuts the first page short and loses every later one.
         fs::resize_file(file, 1500);
     }},
    {"made read-only",
     [](const fs::path& file) {
         RemoveCompanions(file);
         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         if (g_rootReadOnly)
             if (const std::string why = g_rootReadOnly->Apply(file.parent_path()); !why.empty())
                 ADD_FAILURE() << why;
     },
     true},
    // Root may write anything, so a read-only file proves nothing there; a folder standing where
    // the file belongs cannot be opened by anyone.
    {"replaced by a folder",
     [](const fs::path& file) {
         RemoveCompanions(file);
         fs::remove(file);
         fs::create_directories(file / "inside");
     }},
};

class DamagedDataTest : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        // Root ignores file permissions, so that case runs as a user they bind, or else binds the
        // folder read-only.
        if (GetParam().needsNonRoot && geteuid() == 0)
            if (const std::string why = User.Become(Data.Path()); !why.empty()) {
                if (const std::string whyNot = test::ReadOnlyMount::EnterPrivateNamespace(); !whyNot.empty())
                    GTEST_SKIP() << "root ignores file permissions, and here it can neither act as an "
                                    "unprivileged user ("
                                 << why << ") nor bind a folder read-only (" << whyNot << ")";
                g_rootReadOnly = &Mount;
            }
        test::ForgetPlayerData();
        // A first launch that leaves some of everything.
        DataLayer first(Data.Path());
        first.Player().SetCurrentLevel(12);
        first.Player().UpdateMoney(300);
        first.Player().SetBalance(*Decimal::Parse("12.34"));
        first.Player().SaveLevelData(0, 3, 900);
        first.Player().SaveLevelData(1, 2, 700);
    }
    void TearDown() override {
        User.Restore();
        Mount.Undo();
        g_rootReadOnly = nullptr;
        // Make the folder removable again after the read-only case.
        std::error_code ec;
        for (const fs::path& folder : {Data.Path(), Data.Path() / "DatabasePath"})
            fs::permissions(folder, fs::perms::owner_all, ec);
    }

    test::TempFolder Data;
    test::UnprivilegedUser User;
    test::ReadOnlyMount Mount;
};

TEST_P(DamagedDataTest, DamagedPreferencesStartWithDefaultsAndOneLogLine) {
    const fs::path file = Data.Path() / SqlitePreferenceStore::kFileName;
    GetParam().apply(file);
    const std::string damaged = fs::is_regular_file(file) ? ReadAll(file) : std::string();
    {
        test::LogCapture log;
        DataLayer layer(Data.Path());
        PlayerDataModule& player = layer.Player();
        EXPECT_EQ(player.CurrentLevel(), 0);
        EXPECT_EQ(player.Money(), 200);
        EXPECT_EQ(player.Balance(), Decimal());
        EXPECT_EQ(log.Errors().size(), 1u) << (log.Errors().empty() ? "" : log.Errors()[0]);
        // The level results live elsewhere and are all there.
        EXPECT_EQ(player.LevelDataList().size(), 2u);
        EXPECT_EQ(player.TotalStarNum(), 5);

        // Playing on: nothing kept, nothing broken.
        player.UpdateMoney(-50);
        player.SetBackPropCount(2);
        player.SaveLevelData(2, 1, 100);
        EXPECT_NE(player.GetLevelData(2), nullptr);
    }
    if (!damaged.empty()) {
        EXPECT_EQ(ReadAll(KeptFile(file)), damaged) << "the damaged file was not kept as it was";
    }
}

TEST_P(DamagedDataTest, DamagedLevelDatabaseStartsWithNoRecordsAndOneLogLine) {
    const fs::path file = Data.Path() / "DatabasePath" / SqliteObjectDatabase::FileName(1);
    GetParam().apply(file);
    const std::string damaged = fs::is_regular_file(file) ? ReadAll(file) : std::string();
    {
        test::LogCapture log;
        DataLayer layer(Data.Path());
        PlayerDataModule& player = layer.Player();
        EXPECT_TRUE(player.LevelDataList().empty());
        EXPECT_EQ(player.TotalStarNum(), 0);
        EXPECT_EQ(log.Errors().size(), 1u) << (log.Errors().empty() ? "" : log.Errors()[0]);
        // The preferences live elsewhere and are all there.
        EXPECT_EQ(player.CurrentLevel(), 12);
        EXPECT_EQ(player.Money(), 500);
        EXPECT_EQ(player.Balance().ToString(), "12.34");

        // Playing on: the record is kept for this run even when the file cannot take it.
        player.SaveLevelData(0, 1, 50);
        player.SaveFailCount(3);
        ASSERT_NE(player.GetLevelData(0), nullptr);
        EXPECT_EQ(player.GetLevelData(0)->Star, 1);
        EXPECT_EQ(player.GetLevelData(3)->FailCount, 1);
    }
    if (!damaged.empty()) {
        EXPECT_EQ(ReadAll(KeptFile(file)), damaged) << "the damaged file was not kept as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDataTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (c == ' ' || c == '-') c = '_';
                             return name;
                         });

} // namespace
