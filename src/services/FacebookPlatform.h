#pragma once
// Facebook: app events once the SDK is initialized, user properties at any time, the deferred deep
// link's query parameters reported as FacebookDeepLink, and game time held still while the SDK's
// own screens cover the game.

#include "services/AnalyticsPlatform.h"

#ifndef PV_FACEBOOK_APP_ID
#define PV_FACEBOOK_APP_ID "1000000000000000"
#endif

namespace pv {

class FacebookPlatform : public AnalyticsPlatform {
public:
    using AnalyticsPlatform::AnalyticsPlatform;

    static constexpr const char* AppId = PV_FACEBOOK_APP_ID;

    void Init() override;
    void SendEvent(AnalyticsEvents eventType) override;
    void SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& eventType, const AnalyticsParams& parameters) override;
    void SendUnlockAchievementEvent(const std::string& description) override;
    void SendAchieveLevelEvent(const std::string& level) override;
    void SendOneDayRetain() override;
    void UserProperty(const std::string& name, const std::string& value) override;

    // The query of an address as key -> value (texts as they stand, not decoded): empty unless the
    // address holds exactly one '?', pairs without exactly one '=' skipped, and empty again when a
    // key occurs twice.
    static AnalyticsParams GetUrlParameters(const std::string& url);

private:
    bool Ready() const { return Sdk() && Sdk()->IsReady(); }
    void Activate();
    void FetchDeferredDeepLink();
};

} // namespace pv
