#pragma once
// Remote settings for builds without a tuning server: the values come from the bundled resource
// "config/remote-settings" (one JSON object of key -> value, assets/config/remote-settings.json).
// It plays the server of an offline build, so the game cannot tell the difference: a fetch answers
// on a later frame on the main thread, a file that reads as one JSON object answers like the
// server's 200, and a missing or malformed file like an unreachable server (nothing changes, the
// completion says why).

#include "backends/offline/JsonRemoteSettings.h"

#include <memory>
#include <string>

namespace pv {

class MainThreadQueue;
class Resources;

class BundledRemoteSettings final : public JsonRemoteSettings {
public:
    static constexpr const char* kDefaultKey = "config/remote-settings";

    // `resources` must outlive this object. Unset, `queue` is the one of the engine current at the
    // time of the fetch.
    explicit BundledRemoteSettings(const Resources& resources, MainThreadQueue* queue = nullptr,
                                   std::string key = kDefaultKey);
    BundledRemoteSettings(const BundledRemoteSettings&) = delete;
    BundledRemoteSettings& operator=(const BundledRemoteSettings&) = delete;

    // One read at a time: asking again before the answer changes nothing.
    void ForceUpdate() override;

private:
    void Read();

    const Resources& m_resources;
    MainThreadQueue* m_queue = nullptr;
    std::string m_key;
    bool m_pending = false;
    std::shared_ptr<char> m_alive = std::make_shared<char>(); // the posted read checks it
};

} // namespace pv
