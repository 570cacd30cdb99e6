#include "services/GDPRConsent.h"

#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"GDPRConsent"};
constexpr const char* kConsentKey = "gdpr";
} // namespace

GDPRConsent& GDPRConsent::Instance() {
    static GDPRConsent instance;
    return instance;
}

bool GDPRConsent::ConsentState() const {
    return PlayerPrefsUtil::GetInt(kConsentKey, 1) == 1;
}

void GDPRConsent::SetConsentState(bool state) {
    PlayerPrefsUtil::SetInt(kConsentKey, state ? 1 : 0);
    if (m_OnConsentChanged) m_OnConsentChanged(state);
}

void GDPRConsent::RegistConsentChangeCallback(std::function<void(bool)> OnConsentChanged) {
    m_OnConsentChanged = std::move(OnConsentChanged);
}

void GDPRConsent::Request() {
    kLog.Debug("GDPR request not sent: no consent service to ask");
}

} // namespace pv
