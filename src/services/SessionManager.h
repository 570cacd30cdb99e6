#pragma once
// Keeps the install record's preference keys, measures foreground stretches of play and knows
// whether an advertisement is on screen. One per run, on an object that survives scene loads; on
// its first frame it starts the attribution post (SessionRequest).
//
// A stretch from a resume (or from the start) to the next pause that lasts more than half an hour,
// in whole seconds rounded half away from zero, is reported: the attribution service's achievement
// event and the analytics event HalfHourDuration. A pause and resume caused by an advertisement
// (adShow set) are not the player leaving and measure nothing.

#include "engine/base/DateTime.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace pv {

class NativeBridge;

class SessionManager : public Component {
public:
    static constexpr const char* SessionAdId = "SessionAdId";
    static constexpr const char* SessionPackage = "SessionPackage";
    static constexpr const char* SessionPlatform = "SessionPlatform";
    static constexpr const char* SessionInstallTime = "SessionInstallTime";
    static constexpr const char* SessionInstallNetwork = "SessionInstallNetwork";
    static constexpr const char* SessionInstallSite = "SessionInstallSite";
    static constexpr const char* SessionCountry = "SessionCountry";
    static constexpr const char* SessionKoCompaign = "SessionKoCompaign";
    static constexpr const char* SessionInstallCreative = "SessionInstallCreative";
    static constexpr const char* SessionCampaignIdOrAdId = "SessionCampaignIdOrAdId";
    static constexpr const char* AttrCache = "AttrCache";
    static constexpr const char* LogInstall = "LogInstall";
    static constexpr const char* AdVersion = "AdVersion";

    // The stretch that counts as a long session, in seconds.
    static constexpr long long kLongStretchSeconds = 1800;

    SessionManager();

    // The live manager, or null.
    static SessionManager* Instance();

    // The host's own bridge that answers the country (the composition root); null: none.
    static void SetNativeBridge(NativeBridge* bridge);
    // The player's country from the host bridge; empty when there is none or it does not know.
    static std::string GetCountry();
    // The clock stretches are measured on (UTC); tests set their own. Null restores the wall clock.
    static void SetClock(std::function<DateTime()> clock);

    void OnAdShow(bool result) { adShow = result; }

    bool adShow = false;
    DateTime PaseTime;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;

private:
    static DateTime Now();
    bool m_started = false;
};

} // namespace pv
