#pragma once
// The game's start as a fresh install sees it: in-memory stores, a headless host, a resource set
// that holds whatever tables a test gives it, the shell's scenes and toast template, and a stand-in
// "Game" scene that counts its loads. Relaunch() ends the run and starts another on the same data.

#include "audio/AudioModule.h"
#include "backends/headless/HeadlessHost.h"
#include "backends/headless/MemoryObjectDatabase.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/CashTable.h"
#include "economy/DBManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/res/Resources.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "platform/ImageDecoder.h"
#include "services/EventManager.h"
#include "shell/GameManager.h"
#include "shell/GameSceneManager.h"
#include "shell/ShellScenes.h"
#include "support/MemoryResourceFiles.h"
#include "text/LocalizationManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pv::test {

// A window whose back-key behaviour a test chooses.
class PlainWindow : public UIBase {};

inline void ForgetShellSingletons() {
    if (GameSceneManager::CheckInstance()) GameSceneManager::Instance().Destroy();
    if (CashTable::CheckInstance()) CashTable::Instance().Destroy();
    if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
    if (DBManager::CheckInstance()) DBManager::Instance().Destroy();
    if (LocalizationManager::CheckInstance()) LocalizationManager::Instance().Destroy();
    if (EventManager::CheckInstance()) EventManager::Instance().Destroy();
}

class ShellTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    ShellTest() {
        ForgetShellSingletons();
        Log::SetSink([this](LogLevel level, std::string_view line) {
            lines.emplace_back(line);
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
        GameDefine::SetPersistentDataPath("/plumvale-shell-test");
        PlayerPrefsUtil::SetStore(&store);
        Templates::SetCurrent(&templates);
        files.files["Localization/Localization.txt"] = "ID|English|Chinese\nTEXT_NO_21|No video|暂无视频\n";
        AudioModule::Instance().ClearRecentEffects();
        MakeEngine();
    }
    ~ShellTest() override {
        // What the game said, for the test that failed.
        if (HasFailure())
            for (const auto& line : lines)
                std::fprintf(stderr, "log: %s\n", line.c_str());
        EndRun();
        ForgetShellSingletons();
        Screen::SetSize({1080, 1920});
        Templates::SetCurrent(nullptr);
        PlayerPrefsUtil::SetStore(nullptr);
        Log::SetSink({});
    }

    // A new run over the same stores: what a player sees when they open the game again.
    void Relaunch() {
        EndRun();
        ForgetShellSingletons();
        MakeEngine();
    }

    // The start-up scene, up to and including its first frame.
    void StartGame() {
        ASSERT_TRUE(engine->Scenes().LoadScene(GameSceneManager::LoadingScene));
        Frame();
    }

    void Frame() { engine->Tick(kFrame); }
    void RunFor(double seconds) { engine->RunFor(seconds, kFrame); }
    void PressBack() {
        engine->GetInput().PressBack();
        Frame();
    }

    // Windows opened by path through the window manager; what the back key acts on. One that
    // animates has content to move; without, it comes and goes at once.
    void AddWindow(const std::string& path, WindowEscapeType escape,
                   PanelShowType show = PanelShowType::None) {
        templates.Register(path, [escape, show](Node* parent) {
            Node* root = Node::Create("Window", parent);
            auto* window = root->AddComponent<PlainWindow>();
            window->EscapeType = escape;
            window->ShowType = show;
            if (show != PanelShowType::None) window->SetContent(Node::Create("Content", root));
            return root;
        });
    }

    // How many times the raise of `eventName` reached a listener.
    int* Listen(const std::string& eventName) {
        auto count = std::make_shared<int>(0);
        heard.push_back(count);
        EventManager::Instance().RegisterEvent(
            eventName, EventDelegateCallback([count](const EventInfo&) { ++*count; }));
        return count.get();
    }

    const std::string& LastSound() const {
        static const std::string none;
        const auto& recent = AudioModule::Instance().RecentEffects();
        return recent.empty() ? none : recent.back();
    }

    int CountLines(std::string_view needle) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }

    GameManager* Manager() const { return GameManager::Instance(); }
    GameSceneManager& Scenes() const { return GameSceneManager::Instance(); }

    std::unique_ptr<Engine> engine;
    HeadlessHost host;
    MemoryPreferenceStore store;
    MemoryObjectDatabase database;
    MemoryResourceFiles files;
    // Pictures are decoded through it when a test sets one.
    const ImageDecoder* decoder = nullptr;
    // One per run, like the engine whose queue its background loads report to.
    std::unique_ptr<Resources> resources;
    Templates templates;
    int gameLoads = 0;
    // Runs when the stand-in game scene is built.
    std::function<void(Scene&)> gameBuilder;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    std::vector<std::shared_ptr<int>> heard;

    // The loader goes first: it waits for a sound still loading, which reports to the engine.
    void EndRun() {
        Resources::SetCurrent(nullptr);
        resources.reset();
        engine.reset();
    }

private:
    void MakeEngine() {
        engine = std::make_unique<Engine>();
        resources = std::make_unique<Resources>(files);
        resources->SetImageDecoder(decoder);
        Resources::SetCurrent(resources.get());
        DBManager::Instance().SetDatabase(&database);
        RegisterShellScenes(engine->Scenes(), templates, {host, nullptr});
        engine->Scenes().Register(GameSceneManager::GameScene, [this](Scene& scene) {
            ++gameLoads;
            Node::Create("GameScreen");
            if (gameBuilder) gameBuilder(scene);
        });
        engine->Scenes().Register(GameSceneManager::HomeScene, [](Scene&) { Node::Create("Home"); });
    }
};

} // namespace pv::test
