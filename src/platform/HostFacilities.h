#pragma once
// What the host system tells about the device and the application, and the few things it does for
// the game (open an address, quit, pace frames). Main thread only.

#include <functional>
#include <string>

namespace pv {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

class HostFacilities {
public:
    virtual ~HostFacilities() = default;

    // Asks for the advertising identifier without waiting. The answer (identifier, whether ad
    // tracking is enabled, an error text) comes later on the main thread; the identifier is empty
    // when the system has none. Answers false, and never calls back, when the host cannot tell.
    virtual bool RequestAdvertisingId(
        std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)> done) = 0;
    // Stable for this device and application; never empty.
    virtual std::string DeviceUniqueId() const = 0;
    // The application's identifier ("com.maker.game") and version ("1.2.0").
    virtual std::string AppId() const = 0;
    virtual std::string AppVersion() const = 0;
    // The system language by its English name: "English", "Chinese", "German", ...
    virtual std::string SystemLanguage() const = 0;
    // Folder for the player's files; it exists when this answers.
    virtual std::string PersistentDataPath() const = 0;
    virtual NetworkReachability Reachability() const = 0;
    // "Android", "IPhone", "Linux", "Windows", "Mac" or "Web".
    virtual std::string PlatformName() const = 0;

    // Web pages in the browser, "mailto:" addresses in the mail composer.
    virtual void OpenUrl(const std::string& url) = 0;
    // Ends the application after the current frame.
    virtual void Quit() = 0;
    // Frames per second the loop aims for; 0 or less: as fast as possible.
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    // 0: no vertical sync; n: present every n-th display refresh.
    virtual void SetVSyncCount(int count) = 0;
};

} // namespace pv
