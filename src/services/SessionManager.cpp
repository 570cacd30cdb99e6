/*
 * Times how long the player stays in the foreground and reports long stretches to the attribution
 * SDK and to analytics. The first Update touches SessionRequest, whose set-up may post the install
 * record. After that, OnApplicationPause does the work: a resume stores the time in PaseTime and
 * the next pause measures from it. The bridge, the clock and the live instance are file-level
 * state shared by the static calls.
 */
#include "services/SessionManager.h"

#include "engine/base/Log.h"
#include "platform/AttributionSdk.h"
#include "platform/NativeBridge.h"
#include "services/AnalyticsManager.h"
#include "services/KochavaAttributionHandler.h"
#include "services/SessionRequest.h"
#include "services/TimeUtil.h"

#include <cmath>
#include <utility>

namespace pv {
namespace {
constexpr Logger kLog{"SessionManager"};
NativeBridge* g_bridge = nullptr;
std::function<DateTime()> g_clock;
ComponentRef<SessionManager> g_instance;
} // namespace

SessionManager::SessionManager() : PaseTime(Now()) {}

SessionManager* SessionManager::Instance() {
    return g_instance.Get();
}

void SessionManager::SetNativeBridge(NativeBridge* bridge) {
    g_bridge = bridge;
}

std::string SessionManager::GetCountry() {
    return g_bridge ? g_bridge->GetCountry() : std::string();
}

void SessionManager::SetClock(std::function<DateTime()> clock) {
    g_clock = std::move(clock);
}

DateTime SessionManager::Now() {
    return g_clock ? g_clock() : TimeUtil::UtcNow();
}

void SessionManager::Awake() {
    g_instance = this;
    if (Node* n = GetNode()) n->DontDestroyOnLoad();
}

void SessionManager::Update() {
    if (m_started) return;
    m_started = true;
    SessionRequest::Instance();
}

void SessionManager::OnDestroy() {
    // Only the registered manager clears the handle, so destroying another one leaves the live one
    // reachable.
    if (g_instance.Get() == this) g_instance = nullptr;
}

void SessionManager::OnApplicationPause(bool pause) {
    kLog.Debug("OnApplicationPause {}", pause ? "True" : "False");
    if (adShow) {
        kLog.Debug("an advertisement is showing");
        // The pause keeps the flag set and the resume clears it, so one advertisement swallows
        // exactly that pair and PaseTime stays where it was.
        adShow = pause;
        return;
    }
    if (pause) {
        kLog.Debug("the player is leaving");
        const double seconds =
            static_cast<double>(Now().Ticks() - PaseTime.Ticks()) / DateTime::kTicksPerSecond;
        // Rounding comes before the comparison: 1800.4 seconds gives 1800 and is not reported,
        // 1800.5 gives 1801 and is.
        if (std::llround(seconds) > kLongStretchSeconds) {
            if (AttributionSdk* sdk = KochavaAttributionHandler::Sdk())
                sdk->SendEvent(AttributionEvent::Achievement);
            AnalyticsManager::Instance().SendEvent(AnalyticsEvents::HalfHourDuration);
        }
    } else {
        kLog.Debug("the player is back");
        PaseTime = Now();
    }
}

} // namespace pv
