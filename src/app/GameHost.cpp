#include "app/GameHost.h"

#include "app/DemoScene.h"
#include "app/HostBackends.h"
#include "app/LayeredResourceFiles.h"
#include "app/ShippedWindows.h"
#include "app/TrackedPreferenceStore.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "backends/headless/RecordingRenderer.h"
#include "backends/headless/SilentAudioDevice.h"
#include "backends/offline/BundledRemoteSettings.h"
#include "backends/offline/FilePushSdk.h"
#include "backends/offline/HouseAdSdk.h"
#include "backends/offline/LocalAnalytics.h"
#include "backends/offline/LocaleNativeBridge.h"
#include "backends/offline/ServicesAttributionSdk.h"
#include "backends/sdl/SdlAudioDevice.h"
#include "backends/sdl/SdlClipboardShareSheet.h"
#include "backends/sdl/SdlFontRasterizer.h"
#include "backends/sdl/SdlImageDecoder.h"
#include "backends/sdl/SdlMixer.h"
#include "backends/sdl/SdlPlatform.h"
#include "backends/sdl/SdlRenderer.h"
#include "backends/sdl/SdlWindow.h"
#include "backends/sqlite/SqliteConnection.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "core/CardTemplates.h"
#include "core/GameScreen.h"
#include "economy/CashTable.h"
#include "economy/DBManager.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "economy/RemoteSettingProvider.h"
#include "economy/RewardWindows.h"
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
#include "engine/scene/Scene.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "platform/HttpClient.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/GDPRConsent.h"
#include "services/KochavaAttributionHandler.h"
#include "services/MessagingWrapper.h"
#include "services/NativeUtil.h"
#include "services/SessionManager.h"
#include "services/SessionRequest.h"
#include "services/Util.h"
#include "services/WebRequest.h"
#include "shell/GameManager.h"
#include "shell/GameSceneManager.h"
#include "shell/SaveNotice.h"
#include "shell/ShellScenes.h"
#include "text/LocaleLanguage.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"
#include "ui/MenuWindows.h"
#include "ui/TipsPanelView.h"

#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <map>

#include <fmt/format.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pv {
namespace {

const Logger kLog{"GameHost"};
constexpr const char* kServicesKey = "config/services";
// Main-thread time a frame gives to the loader's results (mostly packing decoded pictures).
constexpr double kDeliveryBudgetMs = 2.0;
// What the frame shows where nothing is drawn: the window's colour until the first frame too.
constexpr Rgba8 kClearColor{16, 10, 24, 255};
// 0.2 to 0.7 ms of writing a frame on the software rasteriser: the loading screen's 12 MiB in 13 frames.
constexpr std::size_t kAtlasStepBytes = 1u << 20;

// The keys the preference file holds already, with the type of each value.
std::map<std::string, PrefType> KnownKeys(const std::filesystem::path& file) {
    std::map<std::string, PrefType> keys;
    std::string error;
    auto db = SqliteConnection::Open(file, error);
    if (!db) return keys;
    SqliteStatement select = db->Prepare("SELECT key, typeof(value) FROM prefs");
    if (!select) return keys;
    while (select.Step() == SQLITE_ROW) {
        const std::string type = select.ColumnText(1);
        const PrefType t = type == "integer" ? PrefType::Int
                           : type == "real"  ? PrefType::Float
                                             : PrefType::String;
        keys.emplace(select.ColumnText(0), t);
    }
    return keys;
}

// What the game reads from the data folder before its first frame: the player's preferences (with
// the keys they hold), the level database (opened once to check it; a damaged file is set aside and
// what it held read into a fresh one) and the platform with its device id. Each opens on a thread
// of its own while the window starts (they share no file); a null store could not be used.
struct OpenedPrefs {
    std::unique_ptr<SqlitePreferenceStore> store;
    std::map<std::string, PrefType> knownKeys;
    bool repaired = false;
};

OpenedPrefs OpenPrefs(const std::filesystem::path& dataFolder) {
    OpenedPrefs prefs;
    SqlitePreferenceStore::OpenReport report;
    prefs.store = SqlitePreferenceStore::Open(dataFolder, &report);
    if (prefs.store) prefs.knownKeys = KnownKeys(prefs.store->File());
    prefs.repaired = report.repaired;
    return prefs;
}

struct OpenedDatabase {
    std::unique_ptr<SqliteObjectDatabase> database;
    bool repaired = false;
};

OpenedDatabase OpenDatabase(const std::filesystem::path& folder) {
    OpenedDatabase opened;
    auto sqlite = std::make_unique<SqliteObjectDatabase>();
    if (!sqlite->Open(folder, DBManager::kDatabaseNumber)) return opened;
    opened.repaired = sqlite->RepairedOnOpen();
    sqlite->Close();
    opened.database = std::move(sqlite);
    return opened;
}

std::unique_ptr<SdlPlatform> MakePlatform(SdlPlatformOptions options, SdlWindow* window) {
    return std::make_unique<SdlPlatform>(std::move(options), window);
}

// A browser reaches its files through its main thread, the one that would be waiting: there the
// stores open in turn, when the game asks for them.
#ifdef __EMSCRIPTEN__
constexpr std::launch kBesideTheWindow = std::launch::deferred;
#else
constexpr std::launch kBesideTheWindow = std::launch::async;
#endif

// The mediation account of the house service. Public by nature (they travel inside every copy of
// the game), so nothing secret; they are still never logged.
AdUnitSettings HouseAdUnits() {
    return {"plumvale-house-ads-0000000000000000000000000000000000000000000000000000000000000000000",
            "a3f19c07d2e4b856", "5e0b7d21c9f48a36", ""};
}

// Writes a full disk refused are tried again, first after a second and then less and less often
// (each try that fails says so in the log), so they reach the disk even when the game itself
// writes nothing for a while once there is room again.
struct SaveRetry {
    static constexpr int kFirstWait = 60;        // frames
    static constexpr int kLongestWait = 60 * 64; // frames
    TrackedPreferenceStore* prefs;
    int frames = 0;
    int wait = kFirstWait;
    void operator()() {
        const bool dbPending = DBManager::CheckInstance() && DBManager::Instance().PendingCount() > 0;
        if (!prefs->Failing() && !dbPending) {
            frames = 0;
            wait = kFirstWait;
        } else if (++frames >= wait) {
            frames = 0;
            const bool prefsDone = prefs->Retry();
            const bool dbDone = !dbPending || DBManager::Instance().RetryPending();
            wait = prefsDone && dbDone ? kFirstWait : std::min(wait * 2, kLongestWait);
        }
        // While a store refuses writes the retries count frames, so frames must come; a healthy
        // store lets an idle loop sleep.
        if (prefs->Failing() || dbPending) Engine::Current().WakeWithin(0);
    }
};

} // namespace

void ForgetRunWideObjects() {
    if (GameSceneManager::CheckInstance()) GameSceneManager::Instance().Destroy();
    if (DBManager::CheckInstance()) DBManager::Instance().Destroy();
    if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
    if (CashTable::CheckInstance()) CashTable::Instance().Destroy();
    if (LocalizationManager::CheckInstance()) LocalizationManager::Instance().Destroy();
    if (AudioModule::CheckInstance()) AudioModule::Instance().Destroy();
    if (EventManager::CheckInstance()) EventManager::Instance().Destroy();
    SaveNotice::Reset();
}

// Declared in the order they are made; they go in the reverse order, the engine (and with it
// every scene object holding pictures, fonts and sounds of the others) first.
struct GameHost::Parts {
    GameHostOptions options;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlRenderer> offscreen;
    std::unique_ptr<RecordingRenderer> sizesOnly; // headless without pixels
    std::unique_ptr<AudioDevice> audio;
    SdlImageDecoder decoder;
    SdlFontRasterizer rasterizer;
    std::unique_ptr<LayeredResourceFiles> files;
    // Sounds loaded in the background are handed over here, not straight to the engine's queue:
    // the loader's worker may finish a load while the engine is being torn down, and this queue
    // outlives the loader.
    MainThreadQueue deliveries;
    std::unique_ptr<Resources> resources;
    std::unique_ptr<Templates> templates;
    std::unique_ptr<TrackedPreferenceStore> prefs;
    std::unique_ptr<ObjectDatabase> database;
    std::unique_ptr<BundledRemoteSettings> remoteSettings;
    std::unique_ptr<LocalAnalytics> analytics;
    ServicesConfig services;
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<SdlClipboardShareSheet> shareSheet;
    // Outlives the engine's scene objects, which find it gone through a weak handle.
    std::unique_ptr<HouseAdSdk> ads;
    // The attribution and consent servers' client (none where the platform has no way to them) and
    // the attribution SDK and host bridge.
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<ServicesAttributionSdk> attribution;
    // Push messages from the services file's `pushMessages`.
    std::unique_ptr<FilePushSdk> push;
    LocaleNativeBridge nativeBridge;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<TextureAtlas> atlas;
    std::unique_ptr<GlyphAtlas> glyphs;
    std::shared_ptr<Font> font;
    std::unique_ptr<SceneRenderer> scene;

    pv::Renderer& Renderer() {
        if (sizesOnly) return *sizesOnly;
        return Sdl();
    }
    SdlRenderer& Sdl() { return window ? window->Renderer() : *offscreen; }

    ~Parts() {
        // A request still running is abandoned (before the engine's queue it answers on goes):
        // its answer is dropped and no callback runs.
        if (SessionRequest::CheckInstance()) SessionRequest::Instance().Destroy();
        GDPRConsent::Instance().Abandon();
        WebRequest::SetClient(nullptr);
        http.reset();
        if (engine) {
            // Scene objects first: they hold pictures of the atlas and the font.
            engine.reset();
        }
        font.reset();
        DataManager::SetAtlas(nullptr);
        ForgetRunWideObjects();
        KochavaAttributionHandler::SetSdk(nullptr);
        if (MessagingWrapper::CheckInstance()) MessagingWrapper::Instance().Destroy();
        MessagingWrapper::SetSdk(nullptr);
        SessionManager::SetNativeBridge(nullptr);
        SessionRequest::SetServer({});
        GDPRConsent::SetServer({});
        AnalyticsManager::SetServices({});
        NativeUtil::SetShareSheet(nullptr);
        Util::SetHost(nullptr);
        PlayerPrefsUtil::SetStore(nullptr);
        AudioManager::SetDevice(nullptr);
        Templates::SetCurrent(nullptr);
        Resources::SetCurrent(nullptr);
    }
};

std::unique_ptr<GameHost> GameHost::Create(const GameHostOptions& options) {
    auto p = std::make_unique<Parts>();
    p->options = options;
    // The engine exists before the window: the window reports its sizes to the engine's screen.
    auto engine = std::make_unique<Engine>();

    if (options.headless && options.noPixels) {
        p->sizesOnly = std::make_unique<RecordingRenderer>(PixelSize{options.width, options.height}, false);
        const Vec2 size{static_cast<float>(options.width), static_cast<float>(options.height)};
        Screen::SetSize(size, size);
        p->audio = std::make_unique<SilentAudioDevice>();
    } else if (options.headless) {
        p->offscreen = SdlRenderer::Offscreen(options.width, options.height);
        if (!p->offscreen) {
            kLog.Error("no offscreen target of {} x {} could be made", options.width, options.height);
            return nullptr;
        }
        const Vec2 size{static_cast<float>(options.width), static_cast<float>(options.height)};
        Screen::SetSize(size, size);
        p->audio = std::make_unique<SilentAudioDevice>();
    } else {
        p->window = SdlWindow::Open(*engine, {"Plumvale", options.width, options.height, false});
        if (!p->window) {
            kLog.Error("no window could be opened; --headless runs without a display");
            return nullptr;
        }
    }
    GameDefine::SetPersistentDataPath(options.dataFolder);
    std::future<OpenedPrefs> openingPrefs = std::async(kBesideTheWindow, OpenPrefs, options.dataFolder);
    std::future<OpenedDatabase> openingDatabase =
        std::async(kBesideTheWindow, OpenDatabase, GameDefine::DatabasePath());
    std::future<std::unique_ptr<SdlPlatform>> makingPlatform = std::async(
        kBesideTheWindow, MakePlatform,
        // The desktop names its language by the locale: LC_ALL, LC_MESSAGES, then LANG.
        SdlPlatformOptions{"com.plumvale.game", "0.1.0", options.dataFolder, LanguageFromEnvironment,
                           engine->Queue().GetPoster(), options.canQuit, !options.headless},
        p->window.get());
    if (p->window) {
        // SDL_mixer (with its codecs) loads on its own thread while the stores open, ready for the
        // sound device. Not sooner: while it loads it holds the dynamic loader, which the window's
        // start needs too, and starting the stores' threads meanwhile took up to 8 ms.
        SdlMixer::OpenInBackground();
        // Meanwhile the window's first writes and events, which the first frame would otherwise
        // spend some 5 ms on.
        p->window->ShowColor(kClearColor);
    }

    std::vector<std::unique_ptr<ResourceFiles>> layers;
    for (const auto& root : options.resourceRoots) {
        std::error_code ec;
        if (std::filesystem::is_directory(root, ec))
            layers.push_back(std::make_unique<DirectoryResourceFiles>(root));
    }
    p->files = std::make_unique<LayeredResourceFiles>(std::move(layers));
    p->resources = std::make_unique<Resources>(*p->files);
    p->resources->SetImageDecoder(&p->decoder);
    p->resources->SetRenderer(&p->Renderer());
    p->resources->SetMainThreadQueue(&p->deliveries);
    Resources::SetCurrent(p->resources.get());
    if (!options.servicesFile.empty()) {
        p->services = ServicesConfig::LoadFile(options.servicesFile);
    } else if (auto text = p->resources->LoadText(kServicesKey)) {
        p->services = ServicesConfig::Parse(*text, kServicesKey);
    } else {
        kLog.Error("the bundled {} is missing; the game goes on with the default services", kServicesKey);
    }
    if (options.adsFill) p->services.ads.fill = *options.adsFill;
    p->templates = std::make_unique<Templates>();
    Templates::SetCurrent(p->templates.get());
    // The sound device waits for SDL_mixer, if it is still loading, while the stores open.
    if (p->window) p->audio = std::make_unique<SdlAudioDevice>();
    p->resources->SetAudioDevice(p->audio.get());
    AudioManager::SetDevice(p->audio.get());

    // The player's data: SQLite files in the data folder, or memory for this session only.
    // A damaged file is set aside and what it held read into a fresh one; the player hears of it
    // once, over the first screen. A store that cannot save at all is a failing save from the start.
    OpenedPrefs prefs = openingPrefs.get();
    bool unsaved = false;
    if (prefs.store) {
        p->prefs =
            std::make_unique<TrackedPreferenceStore>(std::move(prefs.store), std::move(prefs.knownKeys));
    } else {
        kLog.Error("the preference file in the data folder cannot be used; this session keeps "
                   "preferences in memory only");
        p->prefs = std::make_unique<TrackedPreferenceStore>(std::make_unique<MemoryPreferenceStore>(),
                                                            std::map<std::string, PrefType>{});
        unsaved = true;
    }
    bool repaired = prefs.repaired;
    p->prefs->SetSavingListener([](bool failing) {
        if (failing)
            SaveNotice::SavingFailed(SaveNotice::Store::Preferences);
        else
            SaveNotice::SavingWorks(SaveNotice::Store::Preferences);
    });
    PlayerPrefsUtil::SetStore(p->prefs.get());
    if (OpenedDatabase opened = openingDatabase.get(); opened.database) {
        repaired = repaired || opened.repaired;
        p->database = std::move(opened.database);
    } else {
        kLog.Error("the level database in the data folder cannot be used; this session keeps "
                   "level results in memory only");
        p->database = std::make_unique<MemoryObjectDatabase>();
        SaveNotice::SavingFailed(SaveNotice::Store::LevelResults);
    }
    DBManager::Instance().SetDatabase(p->database.get());
    if (repaired) SaveNotice::DataRepaired();
    if (unsaved) SaveNotice::SavingFailed(SaveNotice::Store::Preferences);

    p->platform = makingPlatform.get();
    Util::SetHost(p->platform.get());
    // A desktop has no share sheet: the text goes to the clipboard and a toast says so.
    p->shareSheet = std::make_unique<SdlClipboardShareSheet>([](bool copied) {
        GameManager* game = GameManager::Instance();
        if (!copied || !game) return;
        if (auto text = LocalizationManager::Instance().GetValue(LocalizationKeys::ShareCopied))
            game->ShowMessage(std::move(*text));
    });
    NativeUtil::SetShareSheet(p->shareSheet.get());
    p->engine = std::move(engine);
    // Each picture the loader hands over is packed into the atlas on the main thread: a burst of them
    // (the loading screen's) spreads over frames instead of making one slow one.
    p->engine->AddFeed(p->deliveries, kDeliveryBudgetMs);
    p->engine->AddFrameHook(SaveRetry{p->prefs.get()});
    // JPEG pictures are decoded no larger than the window shows them, whatever size it has now.
    const auto coverWindow = [decoder = &p->decoder] {
        const Vec2 pixels = Screen::PixelSize();
        decoder->SetCoverSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    };
    coverWindow();
    p->engine->AddFrameHook(coverWindow);
#ifdef __GLIBC__
    // Once the loader has gone quiet and its results are packed, what the decodes freed goes back to
    // the system: glibc keeps freed blocks below the mmap threshold (tile faces, interface
    // pictures) in its arenas otherwise. Some 0.3 ms, once after each burst of loads.
    p->engine->AddFrameHook(
        [resources = p->resources.get(), deliveries = &p->deliveries, busy = false]() mutable {
            const bool loading = resources->Loading() || deliveries->Pending() > 0;
            if (busy && !loading) malloc_trim(0);
            busy = loading;
        });
#endif
    if (options.headless || options.awaitLoads)
        p->engine->SetBeforeFrame([resources = p->resources.get()] { resources->WaitForLoads(); });
    p->atlas = std::make_unique<TextureAtlas>(&p->Renderer());
    // A batch of pictures (the loading screen's, some 12 MiB) reaches the page a step a frame, so no
    // frame carries all of its writes; the loop stays awake until the last step.
    p->atlas->SetStepBytes(kAtlasStepBytes);
    p->engine->AddFrameHook([atlas = p->atlas.get(), engine = p->engine.get()] {
        atlas->WriteStep();
        if (atlas->Writing()) engine->WakeWithin(0);
    });
    // Tile faces and interface pictures share the atlas with the glyphs: a board draws in a few calls.
    DataManager::SetAtlas(p->atlas.get());
    p->glyphs = std::make_unique<GlyphAtlas>(p->rasterizer, *p->atlas);
    // The game's own fonts folder is the first resource root that has one; on the desktop the system
    // answers for the rest. Asked once: each question to fontconfig costs a process and some 20 ms.
    std::filesystem::path fontFolder;
    for (const auto& root : options.resourceRoots) {
        std::error_code ec;
        if (std::filesystem::is_directory(root / "Fonts", ec)) {
            fontFolder = root / "Fonts";
            break;
        }
    }
    p->font = Font::Create(*p->glyphs, "Main", HostBackends::FindFontFaces(fontFolder));

    p->scene = std::make_unique<SceneRenderer>(p->Renderer());
    p->scene->SetWhiteSprite(p->atlas->White());
    p->scene->SetClearColor(kClearColor);
    SceneRenderer* scene = p->scene.get();
    if (options.headless && options.drawOnDemand)
        p->engine->SetFrameRenderer([] {
            Canvas::RefreshAll();
            return false; // drawn only for a screenshot, outside the frames
        });
    else
        p->engine->SetFrameRenderer([scene] { return scene->Render(); });

    SceneManager& scenes = p->engine->Scenes();
    if (options.demo) {
        RegisterDemoScene(scenes, {*p->atlas, p->font, Random::Shared(), *p->platform, *p->audio});
        scenes.LoadScene(kDemoScene);
        return std::unique_ptr<GameHost>(new GameHost(std::move(p)));
    }

    RegisterShippedWindows(*p->templates, p->font);
    RegisterShellScenes(scenes, *p->templates, {*p->platform, p->font});
    std::shared_ptr<Font> font = p->font;
    scenes.Register(GameSceneManager::GameScene, [font](Scene&) {
        // QA scripts and the button list name the screen's parts from "Game", the scene's name.
        GameScreen::Build(font)->SetName(GameSceneManager::GameScene);
    });
    p->remoteSettings = std::make_unique<BundledRemoteSettings>(*p->resources, &p->engine->Queue());
    scenes.LoadScene(GameSceneManager::LoadingScene);
    // The tuned values are fetched once a run, by an object that lives as long as the run.
    Node* settings = Node::Create("RemoteSettingProvider");
    settings->DontDestroyOnLoad();
    settings->AddComponent<RemoteSettingProvider>(*p->remoteSettings);
    // Each analytics service keeps its own record in <data>/analytics/, written out every two
    // seconds, on pause and at the end; the manager starts now so a first start sends FirstOpen.
    p->analytics = std::make_unique<LocalAnalytics>(options.dataFolder / "analytics", &p->engine->Queue());
    if (!p->services.analyticsCollector.empty()) {
        // The services file names a collecting server: every line goes there too, in batches.
        if (auto forward = HostBackends::MakeAnalyticsForward(p->services.analyticsCollector))
            p->analytics->SetForward(forward);
    }
    // Firebase starts push messages as soon as it is ready, so the push SDK comes first.
    p->push = std::make_unique<FilePushSdk>(p->services.pushMessages, p->engine->Queue().GetPoster());
    MessagingWrapper::SetSdk(p->push.get());
    AnalyticsManager::SetServices({&p->analytics->Engine(), &p->analytics->Flurry(),
                                   &p->analytics->Facebook(), &p->analytics->Firebase(), p->platform.get()});
    Node* analytics = Node::Create("LocalAnalytics");
    analytics->DontDestroyOnLoad();
    analytics->AddComponent<LocalAnalyticsPump>(*p->analytics);
    AnalyticsManager::Instance();
    // Advertisements: the house service that needs no network, behind the game's facade, which
    // lives as long as the run.
    HouseAdOptions ads;
    ads.fill = p->services.ads.fill;
    ads.loadSeconds = p->services.ads.loadSeconds;
    ads.displayFails = p->services.ads.displayFails;
    ads.seed = options.adSeed;
    ads.font = p->font;
    ads.resources = p->resources.get();
    ads.text = [](std::string_view key) -> std::optional<std::string> {
        if (!LocalizationManager::CheckInstance()) return std::nullopt;
        return LocalizationManager::Instance().GetValue(key);
    };
    p->ads = std::make_unique<HouseAdSdk>(*p->engine, std::move(ads));
    Node* adsNode = Node::Create("AdsWrapper");
    adsNode->DontDestroyOnLoad();
    // Install attribution and the consent question: each server only when the services file names
    // one. Requests run on the client's own thread; their answers come back on the main thread.
    p->http = HostBackends::MakeHttpClient(p->engine->Queue());
    WebRequest::SetClient(p->http.get());
    SessionRequest::SetServer(p->services.attributionServer);
    GDPRConsent::SetServer(p->services.consentServer);
    SessionManager::SetNativeBridge(&p->nativeBridge);
    p->attribution = std::make_unique<ServicesAttributionSdk>(
        p->services.attribution, p->platform->DeviceUniqueId(), p->engine->Queue().GetPoster());
    KochavaAttributionHandler::SetSdk(p->attribution.get());
    p->attribution->SetAttributionListener(
        [](const std::string& text) { KochavaAttributionHandler::OnAttribution(text); });
    adsNode->AddComponent<AdsWrapper>(p->ads.get(), p->platform.get(), HouseAdUnits(), p->attribution.get());
    Node* sessionNode = Node::Create("SessionManager");
    sessionNode->AddComponent<SessionManager>();
    p->attribution->Start("plumvale");
    return std::unique_ptr<GameHost>(new GameHost(std::move(p)));
}

GameHost::GameHost(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}
GameHost::~GameHost() = default;

Engine& GameHost::GetEngine() {
    return *m_parts->engine;
}

bool GameHost::Screenshot(const std::string& file, std::string& error) {
    if (m_parts->sizesOnly) {
        error = "this run keeps no pixels (--no-pixels): there is no picture to take";
        return false;
    }
    // Drawn now when frames are drawn only on demand; drawing again changes nothing in the game.
    if (m_parts->options.headless && m_parts->options.drawOnDemand) m_parts->scene->Render();
    // A window keeps no copy of its frames unless asked: a QA script in a window draws the one it
    // wants a picture of.
    if (m_parts->window) {
        m_parts->Sdl().SetKeepFrames(true);
        m_parts->scene->Invalidate();
        m_parts->scene->Render();
    }
    auto frame = m_parts->Renderer().ReadPixels();
    if (!frame) {
        error = "no frame has been drawn yet";
        return false;
    }
    if (!SdlImageDecoder::WritePng(*frame, file)) {
        error = fmt::format("the picture could not be written to '{}'", file);
        return false;
    }
    return true;
}

const ServicesConfig& GameHost::Services() const {
    return m_parts->services;
}

nlohmann::json GameHost::ShownAd() const {
    nlohmann::json shown = {{"showing", nullptr}, {"secondsLeft", 0}};
    if (!m_parts->ads) return shown;
    if (const auto current = m_parts->ads->Current()) {
        shown["showing"] = current->format == AdFormat::Rewarded ? "rewarded" : "interstitial";
        shown["secondsLeft"] = current->secondsLeft;
    }
    return shown;
}

nlohmann::json GameHost::Prefs() const {
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : m_parts->prefs->Snapshot())
        std::visit([&prefs, &k = key](const auto& v) { prefs[k] = v; }, value);
    return prefs;
}

GameHost::RunResult GameHost::Run(std::uint64_t frames, bool keepLastFrame) {
    Parts& p = *m_parts;
    const bool window = p.window != nullptr;
    if (window) p.Sdl().SetKeepFrames(keepLastFrame && frames == 0);
    const SdlRunStats stats = p.platform->Run(*p.engine, frames, [&](std::uint64_t frame) {
        if (window && keepLastFrame && frames > 0 && frame + 1 == frames) p.Sdl().SetKeepFrames(true);
    });
    return {stats.frames, stats.gameSeconds, stats.wallSeconds, stats.medianFrameMs, true};
}

bool GameHost::Frame(double seconds) {
    return m_parts->platform->Frame(*m_parts->engine, seconds);
}

std::string GameHost::Describe() const {
    const PixelSize out = m_parts->Renderer().OutputSize();
    const RecordingRenderer* sizes = m_parts->sizesOnly.get();
    const std::size_t textures = sizes ? sizes->TextureCount() : m_parts->Sdl().TextureCount();
    const std::size_t bytes = sizes ? sizes->TextureBytes() : m_parts->Sdl().TextureBytes();
    return fmt::format(
        "{} x {} pixels{}; {} draw calls in the last frame; {} textures of {:.1f} MiB, {} atlas pages "
        "(first page {} rows used)",
        out.width, out.height,
        sizes                         ? ", no pixels kept"
        : m_parts->Sdl().IsSoftware() ? ", software raster"
                                      : "",
        m_parts->scene->LastFrame().drawCalls, textures, static_cast<double>(bytes) / (1024.0 * 1024.0),
        m_parts->atlas->PageCount(), m_parts->atlas->UsedRows(0));
}

} // namespace pv
