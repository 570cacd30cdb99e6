// The player's saved data against a damaged file and a full disk, on the real game: the player is
// told once, play goes on, and what was played is on disk afterwards.

#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/HostFacilities.h"
#include "services/Util.h"
#include "shell/MessagePanel.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace pv;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class SavedData : public test::GameDriverFixture {
protected:
    SavedData() : GameDriverFixture(11) {}

    // The texts of the toasts on screen now.
    static std::vector<std::string> Toasts() {
        Engine& engine = *Engine::TryCurrent();
        std::vector<MessagePanel*> found;
        engine.Scenes().ActiveScene().Root().GetComponentsInChildren(found);
        engine.Scenes().PersistentRoot().GetComponentsInChildren(found);
        std::vector<std::string> texts;
        for (auto* toast : found)
            if (!toast->GetNode()->IsDestroying()) texts.push_back(toast->MessageText->GetText());
        return texts;
    }
    static std::string Text(const char* key) {
        return LocalizationManager::Instance().GetValue(key).value_or(key);
    }

    // Steps the game a frame at a time for `seconds`, noting every toast that showed meanwhile.
    std::vector<std::string> Watch(ScriptDriver& driver, double seconds) {
        std::vector<std::string> seen;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            Run(driver, "wait 0.0167");
            for (const std::string& text : Toasts())
                if (seen.empty() || seen.back() != text) seen.push_back(text);
        }
        return seen;
    }
};

// Makes every write that would grow a file fail, as a full disk does, while it lives.
class DiskFull {
public:
    DiskFull() {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_old;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

std::string FirstOpenTile(const json& state) {
    for (std::size_t g = 0; g < state["board"].size(); ++g)
        for (const json& tile : state["board"][g])
            if (!tile["cover"].get<bool>() && tile["state"] == "Active")
                return "tap-tile " + std::to_string(g) + " " + tile["x"].dump() + " " + tile["y"].dump();
    return {};
}

} // namespace

// The stores open on a thread of their own while the window starts; the loading screen's first frame
// still reads from them: a returning player's background and device id, not the first launch's.
TEST_F(SavedData, TheLoadingScreenShowsWhatAReturningPlayerSaved) {
    std::string deviceId;
    {
        ScriptDriver first(Factory());
        Run(first, "wait 3");
        ASSERT_TRUE(PlayerPrefsUtil::SetInt(GameDefine::BackgroundTheme, 5));
        deviceId = Util::Host()->DeviceUniqueId();
    }
    ScriptDriver driver(Factory());
    Run(driver, "wait 0.1");
    EXPECT_EQ(Run(driver, "dump -")["scene"], "Loading");
    const Node* node =
        driver.Host()->GetEngine().Scenes().ActiveScene().Root().Find("LoadBackground/ThemeBackground");
    ASSERT_NE(node, nullptr);
    const Image* background = node->GetComponent<Image>();
    ASSERT_TRUE(background && background->GetSprite());
    EXPECT_EQ(background->GetSprite()->name, DataManager::BackgroundKey(5));
    EXPECT_EQ(Util::Host()->DeviceUniqueId(), deviceId);
}

TEST_F(SavedData, DamagedFilesAreSetAsideTheGameSavesIntoFreshOnesAndSaysSoOnce) {
    {
        // A player who has played: both files hold something.
        ScriptDriver first(Factory());
        Run(first, "wait 3");
        ASSERT_TRUE(PlayerPrefsUtil::SetInt("CurrentLevel", 2));
    }
    for (const fs::path& file : {data.Path() / SqlitePreferenceStore::kFileName,
                                 data.Path() / "DatabasePath" / SqliteObjectDatabase::FileName(1)}) {
        fs::remove(file.string() + "-wal");
        fs::remove(file.string() + "-shm");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(5000, '\x5a');
    }

    ScriptDriver driver(Factory());
    const std::vector<std::string> seen = Watch(driver, 4.0);
    EXPECT_EQ(seen, std::vector<std::string>{Text(LocalizationKeys::SaveRepaired)}) << "told once, for both";
    ASSERT_TRUE(PlayerPrefsUtil::SetInt("DriverTestMarker", 5));
    int kept = 0;
    for (const fs::path& folder : {data.Path(), data.Path() / "DatabasePath"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
                ++kept;
                EXPECT_EQ(fs::file_size(entry.path()), 5000u);
            }
    EXPECT_EQ(kept, 2);

    Run(driver, "restart");
    EXPECT_TRUE(Watch(driver, 4.0).empty()) << "a repaired file is no news the next time";
    EXPECT_EQ(Run(driver, "dump -")["prefs"]["DriverTestMarker"], 5);
}

TEST_F(SavedData, AFullDiskIsToldOnceAndWhatWasPlayedIsSavedWhenThereIsRoomAgain) {
    {
        // Not the first launch: a level where any open tile takes a tap.
        auto prefs = SqlitePreferenceStore::Open(data.Path());
        ASSERT_TRUE(prefs && prefs->SetString("AppFirstOpen", "5249506062822916096"));
    }
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    Run(driver, "settle");
    json state = Run(driver, "dump -");
    {
        DiskFull full;
        EXPECT_FALSE(PlayerPrefsUtil::SetInt("DriverTestMarker", 7));
        const std::string tap = FirstOpenTile(state);
        ASSERT_FALSE(tap.empty());
        Run(driver, tap);
        Run(driver, "settle");
        EXPECT_EQ(Toasts(), std::vector<std::string>{Text(LocalizationKeys::SaveFailed)});
        EXPECT_EQ(PlayerPrefsUtil::GetInt("DriverTestMarker", 0), 7) << "the game plays on with it";
        state = Run(driver, "dump -");
        const std::string again = FirstOpenTile(state);
        ASSERT_FALSE(again.empty());
        Run(driver, again);
        EXPECT_EQ(Watch(driver, 1.0).size(), 1u) << "one toast while saving fails";
    }
    // Room again: what was held back is written within seconds, with no write of the game's own.
    const json played = Run(driver, "dump -");
    Run(driver, "wait 9");

    Run(driver, "restart");
    Run(driver, "wait 3");
    Run(driver, "settle");
    const json resumed = Run(driver, "dump -");
    ASSERT_TRUE(resumed["prefs"].contains("DriverTestMarker"));
    EXPECT_EQ(resumed["prefs"]["DriverTestMarker"], 7);
    EXPECT_EQ(resumed["tray"], played["tray"]);
}
