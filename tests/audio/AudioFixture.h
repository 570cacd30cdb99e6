#pragma once
// A headless run with the asset catalogue and the audio player over a temporary resource folder of
// short silent clips; the silent device writes down what the player would have heard.

#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/SettingModule.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "backends/headless/SilentAudioDevice.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/res/ResourceTestSupport.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "services/EventManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pv::test {

// The silent device numbers players as they are made: the music player first, then the effects.
constexpr int kMusicPlayer = 0;
constexpr int DevicePlayerOfEffect(int effectIndex) {
    return effectIndex + 1;
}

inline void ForgetAudioSingletons() {
    if (SettingModule::CheckInstance()) SettingModule::Instance().Destroy();
    if (AudioModule::CheckInstance()) AudioModule::Instance().Destroy();
    if (EventManager::CheckInstance()) EventManager::Instance().Destroy();
}

class AudioTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    AudioTest() {
        ForgetAudioSingletons();
        for (const char* name : {"bg_music", "click", "click_tile", "merge", "dialog_show", "dialog_close"})
            root.Write(std::string("Sounds/") + name + ".wav", SilentWav(0.2));
        resources.SetAudioDevice(&device);
        Resources::SetCurrent(&resources);
        PlayerPrefsUtil::SetStore(&store);
        AudioManager::SetDevice(&device);
    }
    ~AudioTest() override {
        ForgetAudioSingletons();
        AudioManager::SetDevice(nullptr);
        PlayerPrefsUtil::SetStore(nullptr);
        Resources::SetCurrent(nullptr);
    }

    // The catalogue and the audio player, their first frame run.
    void Boot() {
        engine = std::make_unique<Engine>();
        Node::Create("DataManager")->AddComponent<DataManager>();
        manager = Node::Create("AudioManager")->AddComponent<AudioManager>();
        engine->Tick(kFrame);
    }
    void RunFor(double seconds) { engine->RunFor(seconds, kFrame); }

    AudioModule& Audio() { return AudioModule::Instance(); }
    SettingModule& Settings() { return SettingModule::Instance(); }
    const AudioPlayer& Music() const { return *manager->BackgroundAudioSource(); }
    const AudioPlayer& Effect(int index) const { return *manager->EffectAudioSource(index); }

    std::vector<AudioEvent> EventsOf(int player) const {
        std::vector<AudioEvent> out;
        for (const auto& e : device.Events())
            if (e.player == player) out.push_back(e);
        return out;
    }
    int CountOf(int player, AudioAction action) const {
        int n = 0;
        for (const auto& e : EventsOf(player))
            n += e.action == action;
        return n;
    }

    // Torn down bottom up: the loader's worker stops before the engine whose queue it posts to, and
    // the players go with the engine before their device.
    SilentAudioDevice device;
    MemoryPreferenceStore store;
    std::unique_ptr<Engine> engine;
    TempResourceRoot root;
    DirectoryResourceFiles files{root.Path()};
    Resources resources{files};
    LogTap log;
    AudioManager* manager = nullptr;
};

} // namespace pv::test
