#pragma once
// One analytics service as the game's adapters see it. The game reports every event to four of
// them (the engine vendor's service, Flurry, Facebook, Firebase), each behind its own instance of
// this interface, and guards each call: an operation may throw, which costs only that service's copy.
//
// Services become ready asynchronously; until then they drop events (nothing is queued). Callbacks
// run on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pv {

using AnalyticsValue = std::variant<std::string, std::int64_t, double, bool>;
// Parameters in the order the caller built them.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// Events every service names in its own way; the backend maps them to the vendor's names.
enum class AnalyticsStandardEvent {
    UnlockAchievement, // parameter: the achievement's description
    LevelAchieved,     // parameter: the level
    OneDayRetention,   // no parameter
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;

    // Starts the service with its key or app id (empty when it needs none). `done` runs once it has
    // settled, with whether it is usable and the vendor's status text (logged by the game).
    virtual void Initialize(std::string_view key,
                            std::function<void(bool ready, const std::string& status)> done) = 0;
    virtual bool IsReady() const = 0;
    // Collection on or off (off: events are dropped, as when not ready).
    virtual void SetCollectionEnabled(bool enabled) = 0;

    virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters = {}) = 0;
    virtual void LogStandardEvent(AnalyticsStandardEvent event, std::string_view parameter = {}) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void SetUserId(std::string_view id) = 0;

    // Deferred deep link (services that have none answer with two empty texts): the link's target
    // address and the address it arrived with.
    virtual void
    FetchDeferredDeepLink(std::function<void(const std::string& target, const std::string& url)> done) = 0;
    // Some SDKs cover the game with their own screens; the listener hears false when the game is
    // hidden and true when it shows again.
    virtual void SetGameVisibilityListener(std::function<void(bool shown)> listener) = 0;
};

} // namespace pv
