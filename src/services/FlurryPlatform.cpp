/*
 * Passes events and user properties to the Flurry SDK without any readiness check: a set SDK is
 * the one condition, and Init turns collection on straight after starting it.
 */
#include "services/FlurryPlatform.h"

namespace pv {

void FlurryPlatform::Init() {
    if (!Sdk()) return;
    // The answer is ignored, as nothing here waits for it.
    Sdk()->Initialize(FLURRY_API_KEY, [](bool, const std::string&) {});
    Sdk()->SetCollectionEnabled(true);
}

void FlurryPlatform::SendEvent(AnalyticsEvents eventType) {
    if (Sdk()) Sdk()->LogEvent(AnalyticsEventName(eventType));
}

void FlurryPlatform::SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) {
    SendEvent(std::string(AnalyticsEventName(eventType)), parameters);
}

void FlurryPlatform::SendEvent(const std::string& eventType, const AnalyticsParams& parameters) {
    if (!Sdk()) return;
    AsText(parameters, [&](const AnalyticsParams& text) { Sdk()->LogEvent(eventType, text); });
}

void FlurryPlatform::UserProperty(const std::string& name, const std::string& value) {
    if (Sdk()) Sdk()->SetUserProperty(name, value);
}

} // namespace pv
