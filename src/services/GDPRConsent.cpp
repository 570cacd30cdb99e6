/*
 * Keeps the consent flag in the player prefs and finds out whether the player has to be asked for
 * it. Request sends one web request at a time; its success handler settles the question, opens the
 * dialog if needed and reports the result, while its failure handler only reports. m_request
 * doubles as the "already asking" flag, so both handlers clear it.
 */
#include "services/GDPRConsent.h"

#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "services/AnalyticsManager.h"
#include "services/SessionRequest.h"
#include "ui/UIManager.h"

#include <cctype>
#include <utility>

namespace pv {
namespace {
constexpr Logger kLog{"GDPRConsent"};
constexpr const char* kConsentKey = "gdpr";
// The key, its closing quote and the colon: 30 characters.
constexpr std::string_view kEeaKey = "is_request_in_eea_or_unknown\":";
static_assert(kEeaKey.size() == 30);
std::string g_server;
} // namespace

GDPRConsent& GDPRConsent::Instance() {
    static GDPRConsent instance;
    return instance;
}

void GDPRConsent::SetServer(std::string baseUrl) {
    // kPath brings its own leading slash. An address of nothing but slashes ends up empty, which
    // Request treats as no server.
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();
    g_server = std::move(baseUrl);
}

bool GDPRConsent::ConsentState() const {
    return PlayerPrefsUtil::GetInt(kConsentKey, 1) == 1;
}

void GDPRConsent::SetConsentState(bool state) {
    // Stored before the listener runs, so a listener that reads ConsentState sees the new value.
    PlayerPrefsUtil::SetInt(kConsentKey, state ? 1 : 0);
    if (m_OnConsentChanged) m_OnConsentChanged(state);
}

void GDPRConsent::RegistConsentChangeCallback(std::function<void(bool)> OnConsentChanged) {
    m_OnConsentChanged = std::move(OnConsentChanged);
}

bool GDPRConsent::AsksConsent(std::string_view response) {
    const auto at = response.find(kEeaKey);
    if (at == std::string_view::npos) return false;
    std::string_view rest = response.substr(at + kEeaKey.size());
    // The cast matters: isspace is undefined for negative char values.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    // substr stops at the end of the text, so a response cut off after "tr" simply compares
    // unequal.
    return rest.substr(0, 4) == "true";
}

void GDPRConsent::Request() {
    // An absent key reads as 1, meaning still unknown.
    if (PlayerPrefsUtil::GetInt(kUnknownStateKey, 1) == 0) return;
    if (g_server.empty()) {
        kLog.Debug("GDPR request not sent: no consent server is configured");
        return;
    }
    if (m_request) return; // already asking
    m_request = std::make_unique<WebRequest>(
        g_server + kPath,
        [this](const std::string& text) {
            kLog.Debug("GDPR response {}", ResponseForLog(text));
            const bool ask = AsksConsent(text);
            // Written for either answer, so a "false" also ends the asking.
            PlayerPrefsUtil::SetInt(kUnknownStateKey, 0);
            if (ask) UIManager::Instance().ShowUI(kDialog);
            AnalyticsManager::Instance().SendEvent(AnalyticsEvents::GDPRRequestSuccess,
                                                   std::string(ask ? "True" : "False"));
            // Kept last: it destroys the request this handler was given to, so neither `text` nor
            // the capture may be used afterwards.
            m_request.reset();
        },
        [this](const std::string& text) {
            // Not an answer: the question stays open, so a later start asks again.
            kLog.Debug("GDPR response {}", ResponseForLog(text));
            kLog.Debug("GDPR request failed; asked again at the next start");
            AnalyticsManager::Instance().SendEvent(AnalyticsEvents::GDPRRequestFail);
            m_request.reset();
        });
    m_request->Start();
}

} // namespace pv
