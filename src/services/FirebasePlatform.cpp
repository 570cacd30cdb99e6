/*
 * Settles the player's analytics id and passes events to Firebase once it is available. Init fixes
 * the id, then starts the SDK, whose answer arrives in OnDependencies. That step configures the
 * SDK, starts push messaging and sets isInit last, which together with the stored status makes
 * Ready true. Senders test Ready and drop their data until then.
 */
#include "services/FirebasePlatform.h"

#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "platform/HostFacilities.h"
#include "services/MessagingWrapper.h"
#include "services/Util.h"

namespace pv {
namespace {

constexpr Logger kLog{"FirebasePlatform"};

// Identifiers do not belong in logs: the first four characters say which one it was.
std::string Shortened(const std::string& id) {
    return id.size() <= 4 ? id : id.substr(0, 4) + "…";
}

} // namespace

void FirebasePlatform::Init() {
    // Only a successful start sets isInit, so after a failed dependency check Init can be called
    // again.
    if (isInit) return;
    // A stored id wins over a fresh digest, so the player keeps it even if the device's identifier
    // changes. This runs before the SDK check, so the id is settled without an SDK too.
    userId = PlayerPrefsUtil::GetString(UserIdKey);
    if (userId.empty() && m_host) {
        userId = Util::Get16Md5Str(m_host->DeviceUniqueId());
        PlayerPrefsUtil::SetString(UserIdKey, userId);
    }
    if (!Sdk()) return;
    ComponentRef<FirebasePlatform> self(this);
    Sdk()->Initialize(AppId, [self](bool available, const std::string& status) {
        if (FirebasePlatform* platform = self.Get()) platform->OnDependencies(available, status);
    });
}

void FirebasePlatform::OnDependencies(bool available, const std::string& status) {
    dependencyStatus = available ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
    if (!available) {
        kLog.Error("Could not resolve all Firebase dependencies: {}", status);
        return;
    }
    kLog.Debug("Firebase Enabling data collection.");
    Sdk()->SetCollectionEnabled(true);
    kLog.Debug("Firebase Set user properties.");
    // Goes to the SDK directly: this class's own UserProperty would drop the value, because isInit
    // is still false here.
    Sdk()->SetUserProperty("sign_up_method", "Google");
    Sdk()->SetUserId(userId);
    kLog.Debug("Firebase user id = {}", Shortened(userId));
    kLog.Debug("Firebase options = {}", AppId);
    MessagingWrapper::Instance().Initialization();
    isInit = true;
}

void FirebasePlatform::Destory() {
    AnalyticsPlatform::Destory();
    if (MessagingWrapper::CheckInstance()) MessagingWrapper::Instance().UnInit();
}

void FirebasePlatform::SendEvent(AnalyticsEvents eventType) {
    if (Ready()) Sdk()->LogEvent(AnalyticsEventName(eventType));
}

void FirebasePlatform::SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) {
    SendEvent(std::string(AnalyticsEventName(eventType)), parameters);
}

void FirebasePlatform::SendEvent(const std::string& eventType, const AnalyticsParams& parameters) {
    if (!Ready()) return;
    // The event is logged with the list AsText hands to the callback, not with `parameters`
    // itself.
    AsText(parameters, [&](const AnalyticsParams& text) { Sdk()->LogEvent(eventType, text); });
}

void FirebasePlatform::SendUnlockAchievementEvent(const std::string& description) {
    if (Ready()) Sdk()->LogStandardEvent(AnalyticsStandardEvent::UnlockAchievement, description);
}

void FirebasePlatform::SendAchieveLevelEvent(const std::string& level) {
    if (Ready()) Sdk()->LogStandardEvent(AnalyticsStandardEvent::LevelAchieved, level);
}

void FirebasePlatform::UserProperty(const std::string& name, const std::string& value) {
    if (Ready()) Sdk()->SetUserProperty(name, value);
}

} // namespace pv
