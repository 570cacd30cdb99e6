// The game in a browser page: the data folder the page keeps in IndexedDB, the page's preloaded
// resources, a canvas that follows the page, and frames driven by the browser. The page reads the
// game's state through plumvale_dump (window.plumvale.dump() in web/plumvale.js).

#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "backends/web/WebMainLoop.h"
#include "backends/web/WebPage.h"
#include "engine/base/DataFolder.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <emscripten.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace pv;

const Logger kLog{"Plumvale"};

// The driver's view of the running game, which the page owns; the driver only borrows it.
class RunningGame final : public DriverHost {
public:
    explicit RunningGame(GameHost& game) : m_game(game) {}
    Engine& GetEngine() override { return m_game.GetEngine(); }
    bool Screenshot(const std::string& file, std::string& error) override {
        return m_game.Screenshot(file, error);
    }
    nlohmann::json Prefs() const override { return m_game.Prefs(); }
    nlohmann::json ShownAd() const override { return m_game.ShownAd(); }

private:
    GameHost& m_game;
};

struct Page {
    std::unique_ptr<GameHost> game;
    std::unique_ptr<ScriptDriver> driver;
    std::string lastDump; // what plumvale_dump answered last; valid until the next call
};

Page* g_page = nullptr;

} // namespace

// The state of the game as the QA driver's `dump` writes it (one line of JSON). Called by the page.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plumvale_dump() {
    if (!g_page || !g_page->driver) return "{}";
    ScriptCommand dump;
    dump.kind = ScriptCommand::Kind::Dump;
    dump.argument = "-";
    const ScriptDriver::Result result = g_page->driver->Execute(dump);
    g_page->lastDump = result.ok ? result.output : std::string("{}");
    return g_page->lastDump.c_str();
}

int main() {
    WebPage::Prepare();
    const DataFolderResult data = DataFolder::Resolve(std::string(WebPage::kDataFolder));
    if (!data) return 1; // the data folder said why
    Random::Shared().Seed(std::random_device{}());

    GameHostOptions options;
    // The page's CSS sizes the canvas; the window follows it from the first frame.
    options.width = 540;
    options.height = 960;
    options.dataFolder = data.Path;
    options.resourceRoots = {WebPage::kResourceFolder};
    options.canQuit = false;
    // Leaks on purpose: the browser's loop keeps calling the game after main has gone.
    g_page = new Page;
    g_page->game = GameHost::Create(options);
    if (!g_page->game) {
        kLog.Error("the game could not start in this page");
        return 1;
    }
    GameHost* game = g_page->game.get();
    g_page->driver = std::make_unique<ScriptDriver>(
        [game]() -> std::unique_ptr<DriverHost> { return std::make_unique<RunningGame>(*game); });
    WebMainLoop::Run([game](double seconds) {
        const bool going = game->Frame(seconds);
        WebPage::ShowedScene(game->GetEngine().Scenes().ActiveScene().Name());
        return going;
    });
}
