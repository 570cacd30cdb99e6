#include "economy/DBManager.h"

#include "economy/GameDefine.h"
#include "engine/base/Log.h"
#include "platform/ObjectDatabase.h"
#include "shell/SaveNotice.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>

namespace pv {
namespace {

const Logger log{"DBManager"};

DbTableSchema CommonTable(const std::string& name) {
    return {name,
            {{"Key", DbType::Int},
             {"Star", DbType::Int},
             {"Score", DbType::Int},
             {"FailCount", DbType::Int},
             {"RetryCount", DbType::Int}},
            "Key"};
}

DbRecord ToRecord(const LevelData& data) {
    return DbRecord{{{"Key", std::int64_t{data.Key}},
                     {"Star", std::int64_t{data.Star}},
                     {"Score", std::int64_t{data.Score}},
                     {"FailCount", std::int64_t{data.FailCount}},
                     {"RetryCount", std::int64_t{data.RetryCount}}}};
}

// Only this class writes the table, so a field beyond an int came from elsewhere; hold it at the
// nearest int rather than wrap it into a different number.
int ToInt(std::int64_t value) {
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

LevelData FromRecord(const DbRecord& record) {
    LevelData data;
    data.Key = ToInt(record.GetInt("Key"));
    data.Star = ToInt(record.GetInt("Star"));
    data.Score = ToInt(record.GetInt("Score"));
    data.FailCount = ToInt(record.GetInt("FailCount"));
    data.RetryCount = ToInt(record.GetInt("RetryCount"));
    return data;
}

} // namespace

DBManager::~DBManager() {
    CloseDB();
}

void DBManager::SetDatabase(ObjectDatabase* database) {
    if (database == m_database) return;
    CloseDB();
    m_database = database;
    m_reportedNoDatabase = false;
}

void DBManager::OpenDB() {
    if (m_database && m_open && m_database->IsOpen()) return;
    m_open = false;
    try {
        const std::filesystem::path& folder = GameDefine::DatabasePath();
        if (!m_database || folder.empty()) {
            if (!m_reportedNoDatabase)
                log.Error("no level database {}; results are not kept",
                          m_database ? "folder (the data folder is not set)" : "backend");
            m_reportedNoDatabase = true;
            return;
        }
        // The backend creates the folder when it is missing and logs its own failures.
        if (!m_database->Open(folder, kDatabaseNumber)) return;
        if (!m_database->DeclareTable(CommonTable(m_CommonTable))) {
            m_database->Close();
            return;
        }
        m_open = true;
    } catch (const std::exception& error) {
        log.Error("cannot open the level database: {}", error.what());
        m_open = false;
    }
}

void DBManager::CloseDB() {
    if (!m_database) return;
    try {
        m_database->Close();
    } catch (const std::exception& error) {
        log.Error("cannot close the level database: {}", error.what());
    }
    m_open = false;
}

bool DBManager::Write(const LevelData& Data) {
    try {
        const DbRecord record = ToRecord(Data);
        const auto count = m_database->CountByKey(m_CommonTable, std::int64_t{Data.Key});
        if (!count) return false;
        return *count <= 0 ? m_database->Insert(m_CommonTable, record)
                           : m_database->Update(m_CommonTable, record);
    } catch (const std::exception& error) {
        log.Error("cannot save level {}: {}", Data.Key, error.what());
        return false;
    }
}

bool DBManager::SaveLevelData(const LevelData& Data) {
    // Without a backend or a folder nothing could ever be kept; that was said once, and it is no
    // full disk to tell the player about.
    if (!m_database || GameDefine::DatabasePath().empty()) {
        OpenDB();
        return false;
    }
    // What was refused before goes first, so the newest record of a level is the one that stays.
    m_pending.insert_or_assign(Data.Key, Data);
    return RetryPending();
}

bool DBManager::RetryPending() {
    if (m_pending.empty()) return true;
    if (!m_database || GameDefine::DatabasePath().empty()) return false;
    try {
        OpenDB();
    } catch (const std::exception& error) {
        log.Error("cannot open the level database: {}", error.what());
    }
    while (m_open && !m_pending.empty()) {
        if (!Write(m_pending.begin()->second)) break;
        m_pending.erase(m_pending.begin());
    }
    if (!m_pending.empty()) {
        SaveNotice::SavingFailed(SaveNotice::Store::LevelResults);
        return false;
    }
    SaveNotice::SavingWorks(SaveNotice::Store::LevelResults);
    return true;
}

std::vector<LevelData> DBManager::GetLevelData() {
    std::vector<LevelData> list;
    try {
        OpenDB();
        if (!m_open) return list;
        const auto records = m_database->SelectAll(m_CommonTable);
        if (!records) return list;
        list.reserve(records->size());
        for (const DbRecord& record : *records)
            list.push_back(FromRecord(record));
    } catch (const std::exception& error) {
        log.Error("cannot load the level results: {}", error.what());
        list.clear();
    }
    return list;
}

void DBManager::DeleteDataBase() {
    DBManager& manager = Instance();
    const std::filesystem::path& folder = GameDefine::DatabasePath();
    if (!manager.m_database || folder.empty()) return;
    try {
        // Files deleted under an open database would swallow every later write.
        manager.CloseDB();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return;
        manager.m_database->DeleteFolderContents(folder);
    } catch (const std::exception& error) {
        log.Error("cannot empty the database folder: {}", error.what());
    }
}

void DBManager::DeleteTable(int address) {
    const std::filesystem::path& folder = GameDefine::DatabasePath();
    if (!m_database || folder.empty()) return;
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return;
        // The backend closes the database when it is the open one; then so are we.
        if (address == kDatabaseNumber) CloseDB();
        m_database->DeleteDatabase(folder, address);
    } catch (const std::exception& error) {
        log.Error("cannot delete database {}: {}", address, error.what());
    }
}

} // namespace pv
