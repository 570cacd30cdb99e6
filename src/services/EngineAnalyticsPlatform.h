#pragma once
// The engine vendor's analytics service: every event as a custom event of its name, with the
// parameters as they are. No user properties, achievements or retention events.

#include "services/AnalyticsPlatform.h"

namespace pv {

class EngineAnalyticsPlatform : public AnalyticsPlatform {
public:
    using AnalyticsPlatform::AnalyticsPlatform;

    void Init() override;
    void SendEvent(AnalyticsEvents eventType) override;
    void SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& eventType, const AnalyticsParams& parameters) override;
};

} // namespace pv
