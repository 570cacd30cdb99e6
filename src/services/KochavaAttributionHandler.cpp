/*
 * Turns the SDK's attribution text into a stored install record and analytics reports.
 * OnAttribution fetches the text, looks for a campaign code, has StoreRecord write the prefs, logs
 * the install and then reports. The reports read the values back from the prefs, so the fallbacks
 * StoreRecord chose, such as "Organic", appear there as well. An attribution without a "network"
 * key sets user properties only; one with it can also switch the balance and sends the campaign
 * events.
 */
#include "services/KochavaAttributionHandler.h"

#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "platform/AttributionSdk.h"
#include "platform/HostFacilities.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/SessionManager.h"
#include "services/SessionRequest.h"
#include "services/TimeUtil.h"
#include "services/Util.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace pv {
namespace {
constexpr Logger kLog{"KochavaAttributionHandler"};
AttributionSdk* g_sdk = nullptr;

using Dictionary = std::map<std::string, std::string>;

// A JSON value as text: strings as they stand, anything else in its JSON form.
std::string ValueText(const nlohmann::json& value) {
    // Numbers and nested values become compact JSON: 42 gives "42", null gives "null", and an
    // object gives one line that ParseObject can read again. The replace handler substitutes
    // invalid UTF-8 instead of throwing.
    return value.is_string() ? value.get<std::string>()
                             : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Dictionary> ParseObject(const std::string& text) {
    // With exceptions turned off, malformed text yields a discarded value. Valid JSON that is not
    // an object, such as an array or a bare number, is refused as well.
    const auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    Dictionary dictionary;
    for (const auto& [key, value] : root.items())
        dictionary[key] = ValueText(value);
    return dictionary;
}

// The fallback covers an absent key only: an empty string stays empty, and a JSON null arrives
// here as the text "null".
std::string Or(const Dictionary& d, const char* key, const std::string& fallback) {
    const auto it = d.find(key);
    return it == d.end() ? fallback : it->second;
}

std::string Stored(const char* key) {
    return PlayerPrefsUtil::GetString(key);
}

void Property(AnalyticsEvents name, const std::string& value) {
    AnalyticsManager::Instance().UserProperty(name, value);
}
} // namespace

void KochavaAttributionHandler::SetSdk(AttributionSdk* sdk) {
    g_sdk = sdk;
}

AttributionSdk* KochavaAttributionHandler::Sdk() {
    return g_sdk;
}

std::string KochavaAttributionHandler::AttributionText() {
    return g_sdk ? g_sdk->Attribution() : std::string();
}

bool KochavaAttributionHandler::StoreRecord(const std::string& attribution) {
    HostFacilities* host = Util::Host();
    std::string adId;
    // The advertiser id comes first. The device's identifier stands in when there is no ads
    // wrapper, no id or an empty one; without a host as well, an empty text is stored.
    if (AdsWrapper* ads = AdsWrapper::Instance())
        if (auto id = ads->GetAdvertiserId()) adId = *id;
    if (adId.empty() && host) adId = host->DeviceUniqueId();
    PlayerPrefsUtil::SetString(SessionManager::SessionAdId, adId);
    PlayerPrefsUtil::SetString(SessionManager::SessionPackage, host ? host->AppId() : std::string());
    PlayerPrefsUtil::SetString(SessionManager::SessionPlatform, host ? host->PlatformName() : std::string());

    const auto parsed = ParseObject(attribution);
    if (!parsed) return false;
    const Dictionary& d = *parsed;
    PlayerPrefsUtil::SetString(SessionManager::SessionInstallTime,
                               Or(d, "date", TimeUtil::GetTime("yyyy-MM-dd HH:mm:ss")));
    PlayerPrefsUtil::SetString(SessionManager::SessionInstallNetwork, Or(d, "network", "Organic"));
    PlayerPrefsUtil::SetString(SessionManager::SessionInstallSite, Or(d, "site_id", "Organic"));
    // Looked up by hand rather than through Or, so GetCountry is called only when the attribution
    // names no country.
    const auto country = d.find("country");
    PlayerPrefsUtil::SetString(SessionManager::SessionCountry,
                               country != d.end() ? country->second : SessionManager::GetCountry());
    PlayerPrefsUtil::SetString(SessionManager::SessionKoCompaign, Or(d, "campaign", "Organic"));
    PlayerPrefsUtil::SetString(SessionManager::SessionInstallCreative, Or(d, "creative_id", "Organic"));
    std::string campaignId;
    // The first key present wins, even with an empty value: {"ad_id": 7, "adgroup_id": 9} stores
    // "7". With none of the three, an empty text replaces whatever was stored before.
    for (const char* key : {EngineCampaignIdKey, "ad_id", "adgroup_id"}) {
        if (auto it = d.find(key); it != d.end()) {
            campaignId = it->second;
            break;
        }
    }
    PlayerPrefsUtil::SetString(SessionManager::SessionCampaignIdOrAdId, campaignId);
    // Set after the other fields, so the flag never announces a record that is only partly
    // written.
    PlayerPrefsUtil::SetInt(SessionManager::AttrCache, 1);
    return true;
}

void KochavaAttributionHandler::OnAttribution(const std::string& /*attribution*/) {
    const std::string text = AttributionText();
    if (text.empty()) {
        kLog.Debug("attribution is null");
        return;
    }
    // The text names the player's install: its size is all the log gets.
    kLog.Debug("attribution : {} characters", text.size());

    // Stays null when no code matches. A match counts only if the attribution also has a "network"
    // key, because the branch without one returns before `code` is read.
    const char* code = nullptr;
    for (const char* candidate : CampaignCodes) {
        if (text.find(candidate) != std::string::npos) {
            code = candidate;
            break;
        }
    }
    if (!StoreRecord(text)) return;
    // Dereferenced without a check because StoreRecord has just parsed the same text successfully.
    const Dictionary d = *ParseObject(text);
    SessionRequest::Instance().LogInstall();

    const std::string campaign = Stored(SessionManager::SessionKoCompaign);
    const std::string network = Stored(SessionManager::SessionInstallNetwork);
    const std::string creative = Stored(SessionManager::SessionInstallCreative);
    const std::string site = Stored(SessionManager::SessionInstallSite);
    // Asks the parsed text, not the pref: the stored network reads "Organic" both when the key is
    // absent and when the attribution really says so.
    if (d.find("network") == d.end()) {
        Property(AnalyticsEvents::CampaignFrom, "Organic");
        Property(AnalyticsEvents::kochava_campaign, campaign);
        Property(AnalyticsEvents::install_network, network);
        Property(AnalyticsEvents::install_creative, creative);
        Property(AnalyticsEvents::install_site, site);
        return;
    }
    std::string param;
    if (code) {
        // Both prefs are written before the event fires, so its listeners find the new values.
        PlayerPrefsUtil::SetInt("ShowNewBalance", 1);
        PlayerPrefsUtil::SetInt("ShowBalance", 0);
        EventManager::Instance().TriggerEvent(EventName::UI_BALANCE_REFRESH);
        param = code;
    } else {
        param = network;
    }
    Property(AnalyticsEvents::kochava_campaign, campaign);
    Property(AnalyticsEvents::install_network, network);
    Property(AnalyticsEvents::install_creative, creative);

    AnalyticsParams params{{"param", param}};
    // The order decides: a text containing both "google" and "facebook" is treated as Google. The
    // search is case-sensitive and covers the whole text, not just the network.
    if (text.find("google") != std::string::npos) {
        // The site may itself be a JSON object kept as text. {"campaign_name": "Spring"} gives
        // "Google-Spring"; a plain id such as "1234" parses as a number, not an object, and ends
        // as "Google-Campaign" with no install_site parameter in the event.
        const auto siteObject = ParseObject(site);
        const auto name = siteObject ? siteObject->find("campaign_name") : Dictionary::const_iterator{};
        // siteObject has to be tested first: without an object, `name` is a default iterator that
        // must not be compared or read.
        if (siteObject && name != siteObject->end()) {
            params.emplace_back("install_site", "Google-" + name->second);
            Property(AnalyticsEvents::install_site, "Google-" + name->second);
        } else {
            Property(AnalyticsEvents::install_site, "Google-Campaign");
        }
    } else if (text.find("facebook") != std::string::npos) {
        params.emplace_back("install_site", site);
        Property(AnalyticsEvents::InstallSite, "FB-" + site);
    } else {
        params.emplace_back("install_site", site);
        Property(AnalyticsEvents::install_site, site);
    }
    params.emplace_back("install_network", network);
    params.emplace_back("kochava_campaign", campaign);
    params.emplace_back("install_creative", creative);
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::Campaign, params);
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::CampaignLevel,
                                           std::to_string(PlayerDataModule::Instance().CurrentLevel()));
}

} // namespace pv
