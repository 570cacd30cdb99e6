#pragma once
// The whole game screen on a headless engine: the level controller with its screen, the board and
// the tray, the player data over the stores a test hands in, levels read from a resource folder,
// the shipped reward, shop and menu windows. Played with a scripted finger.
//
//     ResourceFolder resources;                 // the committed levels and texts, and a test's own
//     MemoryPreferenceStore prefs;
//     MemoryObjectDatabase db;
//     TestGame game(resources, prefs, db);      // the screen starts; level CurrentLevel loads
//     game.RunFor(TestGame::kLoaded);
//     game.Tap(game.BoardTiles()[0]);
//
// A TestGame torn down and made again over the same stores is the game closed and started again.

#include "backends/TempFolder.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/ScriptedPointer.h"
#include "core/Card.h"
#include "core/CardController.h"
#include "core/CardGroup.h"
#include "core/CardTemplates.h"
#include "core/GameController.h"
#include "core/GameScreen.h"
#include "core/MergeController.h"
#include "economy/DBManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "economy/RewardWindows.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/res/Resources.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/ObjectDatabase.h"
#include "platform/PreferenceStore.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "shell/GameManager.h"
#include "ui/MenuWindows.h"
#include "ui/TipsPanelView.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pv::test {

// The committed levels and texts in a folder of the test's own, where it may add levels.
class ResourceFolder {
public:
    ResourceFolder() {
        const std::filesystem::path assets = std::filesystem::path(PV_SOURCE_DIR) / "assets";
        std::filesystem::create_directories(Path() / "Levels");
        std::filesystem::create_directories(Path() / "Localization");
        for (const auto& entry : std::filesystem::directory_iterator(assets / "Levels"))
            std::filesystem::copy_file(entry.path(), Path() / "Levels" / entry.path().filename());
        std::filesystem::copy_file(assets / "Localization" / "Localization.txt",
                                   Path() / "Localization" / "Localization.txt");
    }

    const std::filesystem::path& Path() const { return m_folder.Path(); }

    // Writes Levels/Level<index>.json.
    void WriteLevel(int index, const std::string& json) const {
        std::ofstream(Path() / "Levels" / ("Level" + std::to_string(index) + ".json")) << json;
    }

private:
    TempFolder m_folder;
};

// What the level's tiles are: (layer, x, y, value) of every board tile, in layer order.
using BoardState = std::vector<std::tuple<int, float, float, std::int32_t>>;

class TestGame {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    // The first load comes 0.3 s after the screen starts; the layers have landed 1.5 s later.
    static constexpr double kLoaded = 2.0;
    // A tap's flight, every merge of its chain and the settling of the tray.
    static constexpr double kSettled = 1.0;

    // `ads` (may be null: no advertisement is ever ready) is the mediation SDK behind AdsWrapper.
    TestGame(const ResourceFolder& folder, PreferenceStore& prefs, ObjectDatabase& db, bool guide = false,
             std::uint64_t seed = 20261223, const std::filesystem::path& dataFolder = "/plumvale-test-data",
             AdMediationSdk* ads = nullptr)
        : m_files(folder.Path()), m_resources(m_files) {
        ForgetPlayerData();
        GameDefine::SetPersistentDataPath(dataFolder);
        PlayerPrefsUtil::SetStore(&prefs);
        DBManager::Instance().SetDatabase(&db);
        Resources::SetCurrent(&m_resources);
        Templates::SetCurrent(&templates);
        CardTemplates::Register(templates);
        RegisterRewardWindows(templates, nullptr);
        TipsPanelView::Register(templates, {});
        RegisterMenuWindows(templates, nullptr);
        Random::Shared().Seed(seed);
        PlayerDataModule::Instance();

        Node* manager = Node::Create("GameManager");
        manager->AddComponent<GameManager>()->IsGuide = guide;
        Node::Create("AdsWrapper")->AddComponent<AdsWrapper>(ads);
        AnalyticsManager::Instance().ClearRecentEvents();

        GameScreen::Build();
        game = GameController::Instance();
        board = CardController::Instance();
        tray = MergeController::Instance();
        engine.Tick(kFrame);
    }
    ~TestGame() {
        m_engine.reset();
        Resources::SetCurrent(nullptr);
        Templates::SetCurrent(nullptr);
        ForgetPlayerData();
        DBManager::Instance().SetDatabase(nullptr);
        PlayerPrefsUtil::SetStore(nullptr);
        GameDefine::SetPersistentDataPath({});
    }
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

    static void ForgetPlayerData() {
        if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
        if (DBManager::CheckInstance()) DBManager::Instance().CloseDB();
    }

    void RunFor(double seconds) { engine.RunFor(seconds, kFrame); }

    std::vector<Card*> BoardTiles() const {
        std::vector<Card*> tiles;
        for (const auto& ref : board->CardGroupList)
            if (CardGroup* group = ref.Get())
                for (const auto& card : group->GetCardList())
                    if (Card* c = card.Get()) tiles.push_back(c);
        return tiles;
    }
    BoardState Board() const {
        BoardState state;
        for (const Card* c : BoardTiles())
            state.emplace_back(c->GroupIndex, c->Vec2.X, c->Vec2.Y, c->Value);
        std::sort(state.begin(), state.end());
        return state;
    }
    std::vector<std::int32_t> TrayValues() const {
        std::vector<std::int32_t> values;
        for (const auto& ref : tray->CardList)
            if (Card* c = ref.Get()) values.push_back(c->Value);
        return values;
    }
    Card* TileAt(int layer, float x, float y) const {
        CardGroup* group = board->GetCardGroup(layer);
        return group ? group->GetCard(FloatVec2(x, y)) : nullptr;
    }
    // An open tile of `value`, or null.
    Card* OpenTile(std::int32_t value) const {
        for (Card* c : BoardTiles())
            if (c->Value == value && !c->IsCover && c->State() == CardState::Active) return c;
        return nullptr;
    }
    // The first open tile of the board, in layer order, or null.
    Card* FirstOpen() const {
        for (Card* c : BoardTiles())
            if (!c->IsCover && c->State() == CardState::Active) return c;
        return nullptr;
    }
    std::string ScoreText() const { return game->ScoreText.Get()->GetText(); }

    // A tap on the tile's centre; the frames of the tap run.
    void Tap(const Card* card) { finger.Tap(card->GetNode()->WorldPosition().XY()); }
    void Press(const ComponentRef<Button>& button) {
        finger.Tap(button.Get()->GetNode()->WorldPosition().XY());
    }

    std::vector<AnalyticsManager::SentEvent> Events() const {
        const auto& recent = AnalyticsManager::Instance().RecentEvents();
        return {recent.begin(), recent.end()};
    }
    bool Sent(const std::string& name) const {
        const auto events = Events();
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.Name == name; });
    }

    Templates templates;

private:
    DirectoryResourceFiles m_files;
    Resources m_resources;
    std::unique_ptr<Engine> m_engine = std::make_unique<Engine>();

public:
    Engine& engine = *m_engine;
    // The open window of that path as its class, or null.
    template <class T> T* Window(const char* path) const {
        return UIManager::CheckInstance() ? dynamic_cast<T*>(UIManager::Instance().GetUI(path)) : nullptr;
    }
    ScriptedPointer finger{engine};
    GameController* game = nullptr;
    CardController* board = nullptr;
    MergeController* tray = nullptr;
};

// Collects the error lines written while it lives.
class ErrorLines {
public:
    ErrorLines() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) Lines.emplace_back(line);
        });
    }
    ~ErrorLines() { Log::SetSink({}); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    std::vector<std::string> Lines;
};

} // namespace pv::test
