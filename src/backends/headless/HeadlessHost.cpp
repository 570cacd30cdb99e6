/*
 * Answers the host requests from the object's public fields, passing the advertising id through
 * the engine's queue when an engine is running.
 */
#include "backends/headless/HeadlessHost.h"

#include "engine/base/Log.h"
#include "engine/base/PrivateFiles.h"
#include "engine/scene/Engine.h"

#include <filesystem>

namespace pv {
namespace {
constexpr Logger kLog{"HeadlessHost"};
} // namespace

HeadlessHost::HeadlessHost() {
    std::error_code ec;
    persistentDataPath = (std::filesystem::temp_directory_path(ec) / "plumvale-headless").string();
}

bool HeadlessHost::RequestAdvertisingId(
    std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)> done) {
    if (!advertisingIdSupported) return false;
    ++advertisingIdRequests;
    // The fields are copied now, so changing them before the queued answer runs does not alter it,
    // and the closure does not refer back to this host.
    auto answer = [done = std::move(done), id = advertisingId, tracking = adTrackingEnabled,
                   error = advertisingIdError] {
        if (done) done(id, tracking, error);
    };
    if (Engine* engine = Engine::TryCurrent())
        engine->Queue().Post(std::move(answer));
    else
        answer();
    return true;
}

std::string HeadlessHost::PersistentDataPath() const {
    std::error_code ec;
    PrivateFiles::CreateFolders(persistentDataPath, ec);
    // A failure is only logged; the caller still gets the path.
    if (ec) kLog.Error("cannot make the data folder '{}': {}", persistentDataPath, ec.message());
    return persistentDataPath;
}

} // namespace pv
