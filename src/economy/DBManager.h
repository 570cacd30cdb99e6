#pragma once
// The level-result database: one LevelData record per level, in the table t_CommonTable of
// database 1 in GameDefine::DatabasePath.
//
// Nothing here reaches the player as an error. An open that fails leaves the database closed and
// the next save or load tries again; a load that fails answers an empty list. The database itself
// says what went wrong in the log; this class adds a line only for what it finds on its own.

#include "economy/LevelData.h"
#include "services/Singleton.h"

#include <string>
#include <vector>

namespace pv {

class ObjectDatabase;

class DBManager : public Singleton<DBManager> {
public:
    static constexpr int kDatabaseNumber = 1;

    ~DBManager() override;

    // The backend, not owned, handed in by whoever builds the game; it must outlive its use here.
    // A database opened on the previous one is closed first.
    void SetDatabase(ObjectDatabase* database);

    // Opens lazily; the other operations call it.
    void OpenDB();
    void CloseDB();
    bool IsOpen() const { return m_open; }

    // Inserts or updates one record by its Key; answers whether it is durable.
    bool SaveLevelData(const LevelData& Data);
    // Every record in the order the database keeps them; empty when there are none or it failed.
    std::vector<LevelData> GetLevelData();

    // Empties the database folder, sub-folders too; the folder itself stays.
    static void DeleteDataBase();
    // Deletes the files of database number `address` in the database folder, when it exists.
    void DeleteTable(int address);

private:
    std::string m_CommonTable = "t_CommonTable";
    ObjectDatabase* m_database = nullptr;
    bool m_open = false;
    bool m_reportedNoDatabase = false;
};

} // namespace pv
