#pragma once
// Host facilities for headless runs and tests: every answer is a plain field a test may set, and
// every request the game makes of the host (open an address, quit, frame pacing, the advertising
// id) is written down.

#include "platform/HostFacilities.h"

#include <vector>

namespace pv {

class HeadlessHost final : public HostFacilities {
public:
    HeadlessHost();

    // Posts the answer to the current engine's main-thread queue (the next frame); with no engine
    // running it answers at once.
    bool RequestAdvertisingId(
        std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)> done)
        override;
    std::string DeviceUniqueId() const override { return deviceUniqueId; }
    std::string AppId() const override { return appId; }
    std::string AppVersion() const override { return appVersion; }
    std::string SystemLanguage() const override { return systemLanguage; }
    // Made on first use when it does not exist yet.
    std::string PersistentDataPath() const override;
    NetworkReachability Reachability() const override { return reachability; }
    std::string PlatformName() const override { return platformName; }
    void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
    void Quit() override { quitRequested = true; }
    void SetTargetFrameRate(int framesPerSecond) override { targetFrameRate = framesPerSecond; }
    void SetVSyncCount(int count) override { vSyncCount = count; }

    // --- answers ---
    bool advertisingIdSupported = true;
    std::string advertisingId = "00000000-0000-4000-8000-000000000000";
    bool adTrackingEnabled = true;
    std::string advertisingIdError;
    std::string deviceUniqueId = "headless-device";
    std::string appId = "com.plumvale.game";
    std::string appVersion = "0.1.0";
    std::string systemLanguage = "English";
    std::string persistentDataPath; // a folder under the system's temporary folder unless set
    NetworkReachability reachability = NetworkReachability::ViaLocalArea;
    std::string platformName = "Linux";

    // --- what the game asked for ---
    int advertisingIdRequests = 0;
    std::vector<std::string> openedUrls;
    bool quitRequested = false;
    int targetFrameRate = -1;
    int vSyncCount = -1;
};

} // namespace pv
