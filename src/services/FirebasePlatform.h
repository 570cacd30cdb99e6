#pragma once
// Firebase Analytics: ready once its dependency check answers "available"; until then (and for the
// whole run when it does not) events are dropped. It also fixes the player's analytics user id: the
// 16-digit digest of the device's identifier, made once per install and kept under "UserID".

#include "services/AnalyticsPlatform.h"

#ifndef PV_FIREBASE_APP_ID
#define PV_FIREBASE_APP_ID "1:100000000000:desktop:plumvale"
#endif

namespace pv {

class HostFacilities;

enum class DependencyStatus { Available, UnavailableOther };

class FirebasePlatform : public AnalyticsPlatform {
public:
    static constexpr const char* UserIdKey = "UserID";
    static constexpr const char* AppId = PV_FIREBASE_APP_ID;

    // `host` names the device for the user id; null: the id stays empty.
    FirebasePlatform(AnalyticsSdk* sdk, HostFacilities* host) : AnalyticsPlatform(sdk), m_host(host) {}

    void Init() override;
    void Destory() override;
    void SendEvent(AnalyticsEvents eventType) override;
    void SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& eventType, const AnalyticsParams& parameters) override;
    void SendUnlockAchievementEvent(const std::string& description) override;
    void SendAchieveLevelEvent(const std::string& level) override;
    void UserProperty(const std::string& name, const std::string& value) override;

    bool Ready() const { return dependencyStatus == DependencyStatus::Available && isInit; }

    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    std::string userId;
    bool isInit = false;

private:
    void OnDependencies(bool available, const std::string& status);

    HostFacilities* m_host;
};

} // namespace pv
