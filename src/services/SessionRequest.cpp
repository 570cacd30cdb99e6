/*
 * Sends the stored install details and the attribution text as a form post, and remembers in the
 * preferences that the server answered. OnInit runs on the first Instance access and ends early
 * when the flag is already set or there is no attribution text yet; LogInstall can also be called
 * directly later. One request at a time is held in m_request, and either callback releases it.
 */
#include "services/SessionRequest.h"

#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "services/KochavaAttributionHandler.h"
#include "services/SessionManager.h"
#include "services/Util.h"

#include <utility>

namespace pv {
namespace {
constexpr Logger kLog{"SessionRequest"};
constexpr std::size_t kLoggedResponse = 200;
std::string g_server;
} // namespace

std::string ResponseForLog(const std::string& text) {
    if (text.size() <= kLoggedResponse) return text;
    // Cut on a character boundary: a UTF-8 continuation byte never starts the cut-off part.
    std::size_t end = kLoggedResponse;
    // The limit counts bytes, and text[end] is the first byte dropped. A three-byte character at
    // bytes 199 to 201 moves the end from 200 to 199, so it goes as a whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

void SessionRequest::SetServer(std::string baseUrl) {
    // kPath begins with a slash, so trailing ones are dropped here to keep the joined address from
    // doubling it.
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();
    g_server = std::move(baseUrl);
}

const std::string& SessionRequest::Server() {
    return g_server;
}

void SessionRequest::OnInit() {
    if (PlayerPrefsUtil::GetInt(SessionManager::LogInstall) == 1) return;
    const std::string attribution = KochavaAttributionHandler::AttributionText();
    if (attribution.empty()) return;
    if (!PlayerPrefsUtil::Exists(SessionManager::AttrCache))
        KochavaAttributionHandler::StoreRecord(attribution);
    LogInstall();
}

void SessionRequest::LogInstall() {
    if (g_server.empty()) return;
    if (!Util::NetAvailable()) return;
    // The same record is on its way already (the first access and the SDK's callback both post).
    if (m_request && m_request->Running()) return;
    HttpForm form{{"adid", PlayerPrefsUtil::GetString(SessionManager::SessionAdId)},
                  {"sid", PlayerPrefsUtil::GetString(SessionManager::SessionPackage)},
                  {"platform", PlayerPrefsUtil::GetString(SessionManager::SessionPlatform)},
                  {"attr", KochavaAttributionHandler::AttributionText()}};
    m_request = std::make_unique<WebRequest>(
        g_server + kPath, std::move(form),
        [this](const std::string& text) {
            // An empty answer does not count as accepted: the flag stays unset and a later
            // LogInstall posts again.
            if (!text.empty()) {
                kLog.Debug("NetMoudle LogInstall : {}", ResponseForLog(text));
                PlayerPrefsUtil::SetInt(SessionManager::LogInstall, 1);
            }
            m_request.reset();
        },
        [this](const std::string& text) {
            kLog.Debug("NetError LogInstall : {}", ResponseForLog(text));
            m_request.reset();
        });
    m_request->Start();
}

} // namespace pv
