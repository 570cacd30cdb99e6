// One frame of the game screen while the tiles of a 150-tile level fly in: the engine's update,
// routines and tweens, and the scene renderer building and batching the meshes. The game is put
// together as the program does it (loading scene, asset catalogue with the tile pictures packed
// into the atlas, real fonts, the game scene), but it draws into the recording renderer, so no
// raster time is counted.
//
// Every measured frame is a fly-in frame: when the last layer has landed the level is started
// again, and the frames of the restart before its first layer exists (the old tiles going, the
// short wait before the first layer) run unmeasured.

#include "BenchTempDir.h"
#include "app/GameHost.h"
#include "app/LayeredResourceFiles.h"
#include "app/TrackedPreferenceStore.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/RecordingRenderer.h"
#include "backends/headless/SilentAudioDevice.h"
#include "backends/offline/BundledRemoteSettings.h"
#include "backends/sdl/SdlFontLocator.h"
#include "backends/sdl/SdlFontRasterizer.h"
#include "backends/sdl/SdlImageDecoder.h"
#include "backends/sdl/SdlPlatform.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "core/CardController.h"
#include "core/CardTemplates.h"
#include "core/GameController.h"
#include "core/GameScreen.h"
#include "economy/CashTable.h"
#include "economy/DBManager.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "economy/RemoteSettingProvider.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/res/Resources.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/Screen.h"
#include "services/EventManager.h"
#include "shell/GameSceneManager.h"
#include "shell/ShellScenes.h"
#include "text/LocalizationManager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The level after the shipped ones, so the first load is already the big board and no
// first-level tips window opens over it.
constexpr int kLevel = 40;
constexpr int kLayerSizes[8] = {30, 26, 22, 20, 18, 14, 12, 8}; // 150 tiles

// Every place of the level holds a tile, on half-tile offsets from layer to layer.
std::string BigLevelJson() {
    std::string layers;
    int count = 0;
    for (int layer = 0; layer < 8; ++layer) {
        const float dx = static_cast<float>(layer % 2) * 0.5f;
        const float dy = static_cast<float>((layer / 2) % 2) * 0.5f;
        std::string places;
        for (int i = 0; i < kLayerSizes[layer]; ++i, ++count)
            places += fmt::format("{}[{}, {}]", places.empty() ? "" : ", ",
                                  static_cast<float>(i % 7 - 3) + dx, static_cast<float>(i / 7 - 3) + dy);
        layers += fmt::format("{}[{}]", layers.empty() ? "" : ", ", places);
    }
    return fmt::format(R"({{"id": {}, "difficult": 8, "cardCount": {}, "starScore": [60000, 110000, 150000, )"
                       R"(180000], "layers": [{}]}})",
                       kLevel, count, layers);
}

// The program's composition (app/GameHost) with the recording renderer in place of the offscreen
// software one. Declared in the order things are made; the engine goes first on the way out.
struct GameStage {
    BenchTempDir data{"pv-bench-data"};
    BenchTempDir levels{"pv-bench-levels"};
    RecordingRenderer renderer{{1080, 1920}};
    SilentAudioDevice audio;
    SdlImageDecoder decoder;
    SdlFontRasterizer rasterizer;
    MainThreadQueue deliveries;
    std::unique_ptr<LayeredResourceFiles> files;
    std::unique_ptr<Resources> resources;
    Templates templates;
    std::unique_ptr<PreferenceStore> prefs;
    SqliteObjectDatabase database;
    std::unique_ptr<BundledRemoteSettings> remoteSettings;
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    TextureAtlas atlas{&renderer};
    std::unique_ptr<GlyphAtlas> glyphs;
    std::shared_ptr<Font> font;
    std::unique_ptr<SceneRenderer> scene;
    std::string problem; // why the stage is not the game screen, empty when it is

    GameStage() {
        Random::Shared().Seed(20261223);
        Screen::SetSize({1080, 1920});
        std::filesystem::create_directories(levels.Path() / "Levels");
        std::ofstream(levels.Path() / "Levels" / fmt::format("Level{}.json", kLevel)) << BigLevelJson();
        const std::filesystem::path generated = std::filesystem::path(PV_BINARY_DIR) / "resources";
        const std::filesystem::path source = std::filesystem::path(PV_SOURCE_DIR) / "assets";
        std::vector<std::unique_ptr<ResourceFiles>> layers;
        for (const auto& root : {levels.Path(), generated, source})
            layers.push_back(std::make_unique<DirectoryResourceFiles>(root));
        files = std::make_unique<LayeredResourceFiles>(std::move(layers));
        resources = std::make_unique<Resources>(*files);
        resources->SetImageDecoder(&decoder);
        resources->SetRenderer(&renderer);
        resources->SetAudioDevice(&audio);
        resources->SetMainThreadQueue(&deliveries);
        AudioManager::SetDevice(&audio);
        Resources::SetCurrent(resources.get());
        Templates::SetCurrent(&templates);

        GameDefine::SetPersistentDataPath(data.Path());
        // Wrapped as the program wraps it: the store that remembers what it read.
        auto sqlite = SqlitePreferenceStore::Open(data.Path());
        if (!sqlite) {
            problem = "no preference file in the data folder";
            return;
        }
        prefs =
            std::make_unique<TrackedPreferenceStore>(std::move(sqlite), std::map<std::string, PrefType>{});
        PlayerPrefsUtil::SetStore(prefs.get());
        // A returning player (no guided level) whose next level is the big one.
        PlayerPrefsUtil::SetString(GameDefine::AppFirstOpen, "0");
        PlayerPrefsUtil::SetInt(GameDefine::CurrentLevel, kLevel);
        if (!database.Open(GameDefine::DatabasePath(), DBManager::kDatabaseNumber)) {
            problem = "no level database in the data folder";
            return;
        }
        database.Close();
        DBManager::Instance().SetDatabase(&database);

        platform = std::make_unique<SdlPlatform>(
            SdlPlatformOptions{"com.plumvale.game", "0.1.0", data.Path()}, nullptr);
        DataManager::SetAtlas(&atlas);
        glyphs = std::make_unique<GlyphAtlas>(rasterizer, atlas);
        std::vector<std::string> faces;
        for (const auto& root : {generated, source})
            for (const auto& path : SdlFontLocator(root / "Fonts")
                                        .FindFaces({{"DejaVuSans.ttf", "DejaVu Sans"},
                                                    {"wqy-microhei.ttc", "WenQuanYi Micro Hei"}}))
                if (std::find(faces.begin(), faces.end(), path.string()) == faces.end())
                    faces.push_back(path.string());
        if (faces.empty()) {
            problem = "no font on this system";
            return;
        }
        font = Font::Create(*glyphs, "Main", faces);
        scene = std::make_unique<SceneRenderer>(renderer);
        scene->SetWhiteSprite(atlas.White());
        scene->SetClearColor({16, 10, 24, 255});
        engine->SetRenderer([this] { scene->Render(); });
        engine->Queue().Post(Pump{&deliveries, &engine->Queue()});

        SceneManager& scenes = engine->Scenes();
        CardTemplates::Register(templates, font);
        RegisterShellScenes(scenes, templates, {*platform, font});
        scenes.Register(GameSceneManager::GameScene,
                        [f = font](Scene&) { GameScreen::Build(f)->SetName(GameSceneManager::GameScene); });
        remoteSettings = std::make_unique<BundledRemoteSettings>(*resources, &engine->Queue());
        scenes.LoadScene(GameSceneManager::LoadingScene);
        Node* settings = Node::Create("RemoteSettingProvider");
        settings->DontDestroyOnLoad();
        settings->AddComponent<RemoteSettingProvider>(*remoteSettings);
    }

    ~GameStage() {
        engine.reset();
        font.reset();
        DataManager::SetAtlas(nullptr);
        ForgetRunWideObjects();
        PlayerPrefsUtil::SetStore(nullptr);
        AudioManager::SetDevice(nullptr);
        Templates::SetCurrent(nullptr);
        Resources::SetCurrent(nullptr);
        GameDefine::SetPersistentDataPath({});
    }
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;

    // Hands what background loads finished to the engine at the start of every frame.
    struct Pump {
        MainThreadQueue* from;
        MainThreadQueue* to;
        void operator()() const {
            from->Drain();
            to->Post(*this);
        }
    };

    // The loading bar, the switch to the game scene and the first level's fly-in, played out.
    bool ReachFirstFlyIn() {
        if (!problem.empty()) return false;
        if (!engine->RunUntil([] { return GameController::Instance() && CardController::Instance(); },
                              10.0)) {
            problem = "the game scene did not come";
            return false;
        }
        CardController* board = CardController::Instance();
        if (!engine->RunUntil([board] { return board->CardCount() > 0 && !board->CreateAni.IsRunning(); },
                              10.0)) {
            problem = fmt::format("level {} did not fly in", kLevel);
            return false;
        }
        return true;
    }
};

std::size_t PictureCount() {
    std::size_t pictures = 0;
    if (const DataManager* catalogue = DataManager::Instance())
        for (const auto& [theme, icons] : catalogue->CardIconDict)
            pictures += static_cast<std::size_t>(
                std::count_if(icons.begin(), icons.end(), [](const auto& p) { return p != nullptr; }));
    return pictures;
}

void BM_GameScreenFlyInFrame(benchmark::State& state) {
    // Only errors are kept, and each distinct one is shown once at the end.
    std::set<std::string> errors;
    Log::SetSink([&errors](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace(line);
    });
    const auto finish = [&errors] {
        Log::SetSink({});
        for (const std::string& line : errors)
            std::fprintf(stderr, "the game said: %s\n", line.c_str());
    };
    GameStage stage;
    if (!stage.ReachFirstFlyIn()) {
        finish();
        state.SkipWithError(stage.problem.c_str());
        return;
    }
    Engine& engine = *stage.engine;
    GameController* game = GameController::Instance();
    CardController* board = CardController::Instance();
    const int tiles = board->CardCount();
    const std::size_t pictures = PictureCount();
    if (tiles != 150 || pictures == 0) {
        finish();
        state.SkipWithError(pictures == 0 ? "no tile pictures: build the assets target first"
                                          : "the level on the board is not the 150-tile one");
        return;
    }

    std::vector<double> frames;
    int flyInFrames = 0;         // of the fly-in under way
    int lastFlyInFrames = 0;     // of the last whole one
    SceneRenderer::Stats landed; // the last frame of a fly-in: the whole board in place
    bool failed = false;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (;;) {
            if (!board->CreateAni.IsRunning()) {
                if (flyInFrames > 0) {
                    lastFlyInFrames = flyInFrames;
                    landed = stage.scene->LastFrame();
                }
                flyInFrames = 0;
                game->Load(kLevel);
                if (!board->CreateAni.IsRunning()) {
                    failed = true;
                    break;
                }
            }
            const auto start = Clock::now();
            engine.Tick(kFrame);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // Layers are on the board: this frame moved (or built) flying tiles.
            if (!board->CardGroupList.empty()) {
                state.SetIterationTime(seconds);
                frames.push_back(seconds);
                ++flyInFrames;
                break;
            }
        }
        if (failed) break;
    }
    finish();
    if (failed) {
        state.SkipWithError("the level could not be started again");
        return;
    }
    if (stage.renderer.RejectedDraws() != 0) {
        state.SkipWithError("the renderer refused draw calls of the game screen");
        return;
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_p50_us"] = frames.empty() ? 0 : frames[frames.size() / 2] * 1e6;
    state.counters["frame_max_us"] = frames.empty() ? 0 : frames.back() * 1e6;
    const auto over = std::count_if(frames.begin(), frames.end(), [](double s) { return s > 1e-3; });
    state.counters["over1msPerFlyIn"] =
        frames.empty() ? 0 : static_cast<double>(over) / static_cast<double>(frames.size()) * lastFlyInFrames;
    state.counters["framesPerFlyIn"] = lastFlyInFrames;
    state.counters["tiles"] = tiles;
    state.counters["tilePictures"] = static_cast<double>(pictures);
    state.counters["drawCalls"] = landed.drawCalls;
    state.counters["graphics"] = landed.graphics;
    state.counters["atlasPages"] = stage.atlas.PageCount();
}

} // namespace

BENCHMARK(BM_GameScreenFlyInFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();
