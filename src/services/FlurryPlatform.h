#pragma once
// Flurry: events by name, parameters as text, user properties added to the named property.

#include "services/AnalyticsPlatform.h"

#ifndef PV_FLURRY_API_KEY
// The build setting of this build: the desktop's local sink takes any key.
#define PV_FLURRY_API_KEY "PLUMVALEDESKTOP00000"
#endif

namespace pv {

class FlurryPlatform : public AnalyticsPlatform {
public:
    using AnalyticsPlatform::AnalyticsPlatform;

    // 20 capital letters and digits.
    static constexpr const char* FLURRY_API_KEY = PV_FLURRY_API_KEY;

    void Init() override;
    void SendEvent(AnalyticsEvents eventType) override;
    void SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& eventType, const AnalyticsParams& parameters) override;
    void UserProperty(const std::string& name, const std::string& value) override;
};

} // namespace pv
