#pragma once
// Where the game sends its analytics events. Until the services are wired in, an event is
// written to the log and kept in a short list of the latest ones, so a headless run can tell
// what the play reported.
//
//     AnalyticsManager::Instance().SendEvent(AnalyticsEvents::LoadLevel, std::to_string(LevelID));

#include "services/AnalyticsEvents.h"
#include "services/SceneSingleton.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pv {

// An event's named values, in the order the caller gives them, each already in its text form.
using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

class AnalyticsManager : public SceneSingleton<AnalyticsManager> {
public:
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

    void SendEvent(AnalyticsEvents events);
    // Sends the dictionary "param" -> `param`.
    void SendEvent(AnalyticsEvents events, std::string param);
    // Sends the caller's entries as they are.
    void SendEvent(AnalyticsEvents events, AnalyticsParams params);

    // The latest events, oldest first (at most kRecent of them).
    const std::deque<SentEvent>& RecentEvents() const { return m_recent; }
    void ClearRecentEvents() { m_recent.clear(); }

    static constexpr std::size_t kRecent = 64;

private:
    void Keep(SentEvent sent);

    std::deque<SentEvent> m_recent;
};

} // namespace pv
