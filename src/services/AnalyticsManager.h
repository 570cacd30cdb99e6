#pragma once
// Where the game sends its analytics events. The manager hands each one to four adapters, always in
// this order: the engine vendor's service, Flurry, Facebook, Firebase. Every adapter call is guarded:
// one that throws is logged and costs only that adapter's copy. The manager also keeps the latest
// events, so a headless run can tell what the play reported.
//
//     AnalyticsManager::Instance().SendEvent(AnalyticsEvents::LoadLevel, std::to_string(LevelID));
//
// The SDK behind each adapter is handed in once by the composition root (SetServices) before the
// manager's first use; without them the adapters send nothing and only the list of latest events
// is kept. On its creation the manager sends FirstOpen once per install (preference "FirstOpen").

#include "services/AnalyticsEvents.h"
#include "services/AnalyticsPlatform.h"
#include "services/SceneSingleton.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pv {

class HostFacilities;

struct AnalyticsServices {
    AnalyticsSdk* engine = nullptr;
    AnalyticsSdk* flurry = nullptr;
    AnalyticsSdk* facebook = nullptr;
    AnalyticsSdk* firebase = nullptr;
    HostFacilities* host = nullptr; // the device id behind the analytics user id
};

class AnalyticsManager : public SceneSingleton<AnalyticsManager> {
public:
    static constexpr const char* FirstOpenKey = "FirstOpen";

    struct SentEvent {
        SentEvent(std::string name, std::optional<std::string> param = std::nullopt,
                  AnalyticsParams params = {})
            : Name(std::move(name)), Param(std::move(param)), Params(std::move(params)) {}

        std::string Name;
        // The one "param" entry, when the event was sent with one.
        std::optional<std::string> Param;
        // The caller's own entries, when the event was sent with them.
        AnalyticsParams Params;

        bool operator==(const SentEvent&) const = default;
    };

    // The SDKs of the adapters made from now on (the composition root, once, before first use).
    static void SetServices(const AnalyticsServices& services);

    void SendEvent(AnalyticsEvents events);
    // Each adapter gets its own dictionary "param" -> `param`.
    void SendEvent(AnalyticsEvents events, std::string param);
    // The caller's dictionary, the same one for every adapter.
    void SendEvent(AnalyticsEvents events, AnalyticsParams params);
    // An event named by free text.
    void SendEvent(const std::string& key, AnalyticsParams params);
    // A user property named by the member's text, on every adapter.
    void UserProperty(AnalyticsEvents name, const std::string& value);
    void SendUnlockAchievementEvent(const std::string& description);
    void SendOneDayRetain();

    // The analytics user id (16 hexadecimal digits), empty until the Firebase adapter has one.
    std::string AnalyticsUserId() const;

    // The latest events, oldest first (at most kRecent of them).
    const std::deque<SentEvent>& RecentEvents() const { return m_recent; }
    void ClearRecentEvents() { m_recent.clear(); }

    static constexpr std::size_t kRecent = 64;

    void Awake() override;
    void OnDestroy() override;

private:
    template <class Call> void EachPlatform(const char* what, const Call& call);
    void Keep(SentEvent sent);

    std::vector<ComponentRef<AnalyticsPlatform>> m_platforms;
    std::deque<SentEvent> m_recent;
};

} // namespace pv
