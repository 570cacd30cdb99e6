#pragma once
// The player data over in-memory stores, as a fresh install sees it. Relaunch() is a restart of
// the game: the module forgets its records and loads them again from the database.

#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/DBManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace pv::test {

// Counts the writes that reach the database, so a test can tell "nothing written" from
// "written the same value again".
class CountingDatabase final : public ObjectDatabase {
public:
    int Writes = 0;
    int Opens = 0;
    MemoryObjectDatabase Inner;

    bool Open(const std::filesystem::path& folder, int number) override {
        ++Opens;
        return Inner.Open(folder, number);
    }
    void Close() override { Inner.Close(); }
    bool IsOpen() const override { return Inner.IsOpen(); }
    bool DeclareTable(const DbTableSchema& schema) override { return Inner.DeclareTable(schema); }
    bool Insert(std::string_view table, const DbRecord& record) override {
        ++Writes;
        return Inner.Insert(table, record);
    }
    bool Update(std::string_view table, const DbRecord& record) override {
        ++Writes;
        return Inner.Update(table, record);
    }
    std::optional<std::int64_t> CountByKey(std::string_view table, const DbValue& key) override {
        return Inner.CountByKey(table, key);
    }
    std::optional<std::vector<DbRecord>> SelectAll(std::string_view table) override {
        return Inner.SelectAll(table);
    }
    bool DropTable(std::string_view table) override { return Inner.DropTable(table); }
    bool DeleteDatabase(const std::filesystem::path& folder, int number) override {
        return Inner.DeleteDatabase(folder, number);
    }
    bool DeleteFolderContents(const std::filesystem::path& folder) override {
        return Inner.DeleteFolderContents(folder);
    }
};

// Records every value a change event hands out.
struct ChangeListener {
    std::vector<int> Seen;
    void OnChange(int value) { Seen.push_back(value); }
    SetCountChange Handler() { return SetCountChange::Of(this, &ChangeListener::OnChange); }
};

// Lets the singletons go, so the next test starts from nothing.
inline void ForgetPlayerData() {
    if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
    if (DBManager::CheckInstance()) DBManager::Instance().Destroy();
}

class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetPlayerData();
        // The memory database only remembers the folder's name; nothing is written there.
        GameDefine::SetPersistentDataPath("/plumvale-test-data");
        PlayerPrefsUtil::SetStore(&Prefs);
        DBManager::Instance().SetDatabase(&Db);
    }
    void TearDown() override {
        ForgetPlayerData();
        PlayerPrefsUtil::SetStore(nullptr);
        GameDefine::SetPersistentDataPath({});
    }

    PlayerDataModule& Player() { return PlayerDataModule::Instance(); }
    PlayerDataModule& Relaunch() {
        if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
        DBManager::Instance().CloseDB();
        return PlayerDataModule::Instance();
    }
    // Stores records as an earlier run would have left them.
    void StoreRecords(const std::vector<LevelData>& records) {
        for (const LevelData& record : records)
            ASSERT_TRUE(DBManager::Instance().SaveLevelData(record));
        Relaunch();
        Db.Writes = 0;
    }

    MemoryPreferenceStore Prefs;
    CountingDatabase Db;
};

} // namespace pv::test
