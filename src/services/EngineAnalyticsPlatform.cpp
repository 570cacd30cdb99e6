/*
 * Passes events to the SDK with their parameters unchanged; both enum overloads resolve the name
 * and end in the text overload, which does the sending.
 */
#include "services/EngineAnalyticsPlatform.h"

#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"EngineAnalyticsPlatform"};
} // namespace

void EngineAnalyticsPlatform::Init() {
    if (!Sdk()) return;
    // The reported outcome is dropped, so collection is enabled regardless of it.
    Sdk()->Initialize({}, [](bool, const std::string&) {});
    Sdk()->SetCollectionEnabled(true);
}

void EngineAnalyticsPlatform::SendEvent(AnalyticsEvents eventType) {
    SendEvent(AnalyticsEventName(eventType), {});
}

void EngineAnalyticsPlatform::SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) {
    SendEvent(AnalyticsEventName(eventType), parameters);
}

void EngineAnalyticsPlatform::SendEvent(const std::string& eventType, const AnalyticsParams& parameters) {
    // Logged before the null check, so runs without an SDK still show the event names.
    kLog.Debug("{}", eventType);
    if (Sdk()) Sdk()->LogEvent(eventType, parameters);
}

} // namespace pv
