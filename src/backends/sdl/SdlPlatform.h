#pragma once
// The desktop host: what the system tells the game (language, platform, network, a device id kept in
// the data folder) and the frame loop. With a window the loop runs in real time, paced to the target
// frame rate (60 unless the game asks otherwise), each frame's delta at most 0.1 s so a stall does not
// throw animations forward. A window draws only frames that changed and, when nothing is due, the loop
// sleeps until an event, a worker's result or the next timed wait; without one (headless) every frame is a
// fixed 1/60 s, as fast as the machine goes, so a run repeats exactly.
//
//     SdlPlatform host({"com.plumvale.game", "0.1.0", dataFolder}, window.get());
//     auto stats = host.Run(engine, 0);    // until the window closes or the game quits

#include "engine/time/MainThreadQueue.h"
#include "platform/HostFacilities.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class Engine;
class SdlWindow;

struct SdlPlatformOptions {
    std::string appId = "com.plumvale.game";
    std::string appVersion = "0.1.0";
    std::filesystem::path dataFolder; // an existing folder; empty: nothing is kept between runs
    // Names the player's language ("English", "Chinese"); unset, SDL's preferred locale decides.
    std::function<std::string()> systemLanguage = {};
    // Where answers that come later (the advertising identifier) are handed to the game; without
    // one the platform cannot answer them.
    MainThreadQueue::Poster answers = {};
    // False in a browser page, which cannot close itself: a request to quit is then ignored (one log
    // line), so the game goes on instead of freezing on its last frame.
    bool canQuit = true;
    // False for a run without a window (headless QA and autoplay runs): a link the game opens is
    // logged instead of starting the desktop's browser.
    bool opensLinks = true;
};

// What one run of the loop did.
struct SdlRunStats {
    std::uint64_t frames = 0;
    std::uint64_t framesDrawn = 0;
    std::uint64_t sleeps = 0; // times the loop slept because nothing was due
    double gameSeconds = 0;   // the sum of the frame deltas handed to the engine
    double wallSeconds = 0;
    double medianFrameMs = 0; // the engine's own work per frame (update and draw), pacing excluded
    double slowestFrameMs = 0;
    bool windowClosed = false;
    bool quitRequested = false;
};

class SdlPlatform final : public HostFacilities {
public:
    // `window` may be null (headless); it must outlive the platform.
    SdlPlatform(SdlPlatformOptions options, SdlWindow* window);

    bool RequestAdvertisingId(
        std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)> done)
        override;
    std::string DeviceUniqueId() const override { return m_deviceId; }
    std::string AppId() const override { return m_options.appId; }
    std::string AppVersion() const override { return m_options.appVersion; }
    std::string SystemLanguage() const override;
    std::string PersistentDataPath() const override { return m_options.dataFolder.string(); }
    NetworkReachability Reachability() const override;
    std::string PlatformName() const override;
    void OpenUrl(const std::string& url) override;
    void Quit() override;
    void SetTargetFrameRate(int framesPerSecond) override { m_targetFrameRate = framesPerSecond; }
    void SetVSyncCount(int count) override;

    bool QuitRequested() const { return m_quit; }
    int TargetFrameRate() const { return m_targetFrameRate; }

    // Runs frames until the window closes, Quit is asked for, or `maxFrames` have run (0: no limit).
    // `beforeFrame(n)` runs before frame n (from 0), e.g. to ask the renderer to keep the last one.
    SdlRunStats Run(Engine& engine, std::uint64_t maxFrames,
                    const std::function<void(std::uint64_t frame)>& beforeFrame = {});

    // One frame of a loop the caller drives (the browser's animation frames): the window's events,
    // then the engine by `seconds` of real time, at most 0.1 s so a stall does not throw animations
    // forward. False once the window closed or the game asked to quit.
    bool Frame(Engine& engine, double seconds);

    // The language named the way the game's tables name their columns ("English", "Chinese", ...)
    // for a code such as "en" or "zh_CN"; "Unknown" for codes without a name here.
    static std::string LanguageName(const std::string& code);
    // The id a device_id file holds (its first word: a UUID, or 32 hexadecimal digits from older
    // installs); none for any other text.
    static std::optional<std::string> ReadDeviceId(std::string_view text);

private:
    std::string LoadOrMakeDeviceId() const;

    SdlPlatformOptions m_options;
    SdlWindow* m_window;
    std::string m_deviceId;
    int m_targetFrameRate = 60;
    bool m_quit = false;
    bool m_wasHidden = false; // at the last Frame
};

} // namespace pv
