#pragma once
// The level-result database: one LevelData record per level, in the table t_CommonTable of
// database 1 in GameDefine::DatabasePath.
//
// Nothing here reaches the player as an error. An open that fails leaves the database closed and
// the next save or load tries again; a load that fails answers an empty list. The database itself
// says what went wrong in the log; this class adds a line only for what it finds on its own.
//
// A record the database refuses (a full disk) is held here and written with the next save that
// works; while saves fail the player is told once (SaveNotice).

#include "economy/LevelData.h"
#include "services/Singleton.h"

#include <map>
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

    // Inserts or updates one record by its Key; answers whether it is durable. A refused record is
    // kept and written with the next save that works, before that save's own record.
    bool SaveLevelData(const LevelData& Data);
    // Records refused by the database and not written yet.
    std::size_t PendingCount() const { return m_pending.size(); }
    // Writes the refused records now, when the database takes them; answers whether none is left.
    bool RetryPending();
    // Every record in the order the database keeps them; empty when there are none or it failed.
    std::vector<LevelData> GetLevelData();

    // Empties the database folder, sub-folders too; the folder itself stays.
    static void DeleteDataBase();
    // Deletes the files of database number `address` in the database folder, when it exists.
    void DeleteTable(int address);

private:
    // Inserts or updates one record on the open database.
    bool Write(const LevelData& Data);

    std::string m_CommonTable = "t_CommonTable";
    // Key -> the latest record of that level the database refused.
    std::map<int, LevelData> m_pending;
    ObjectDatabase* m_database = nullptr;
    bool m_open = false;
    bool m_reportedNoDatabase = false;
};

} // namespace pv
