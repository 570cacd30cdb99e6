/*
 * Feeds game events to the Facebook SDK and reports the deep link that led to an install. Init
 * activates at once when the SDK is already ready; otherwise it starts the SDK and activates from
 * the completion callback. Activation turns collection on, then asks for the deferred deep link,
 * whose query parameters go to AnalyticsManager as one event. The event senders drop their event
 * while the SDK is not ready, whereas user properties need only an SDK to be set.
 */
#include "services/FacebookPlatform.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "services/AnalyticsManager.h"

#include <set>

namespace pv {
namespace {

constexpr Logger kLog{"FacebookPlatform"};

std::vector<std::string> Split(const std::string& text, char at) {
    // Starting with one piece means n separators give n + 1 pieces: "" gives one empty piece and
    // "a=" gives "a" and "". GetUrlParameters relies on this to count separators by size.
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == at)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// The address without its query: the query may carry campaign or click identifiers.
std::string WithoutQuery(const std::string& url) {
    const std::size_t query = url.find('?');
    return query == std::string::npos ? url : url.substr(0, query) + "?…";
}

} // namespace

void FacebookPlatform::Init() {
    if (!Sdk()) return;
    // An SDK that is already running needs no completion callback, so activation happens within
    // this call.
    if (Sdk()->IsReady()) {
        Activate();
        return;
    }
    ComponentRef<FacebookPlatform> self(this);
    Sdk()->SetGameVisibilityListener([self](bool shown) {
        if (!self) return;
        // The SDK's own screen over the game: game time, and with it the delayed calls, waits.
        if (Engine* engine = Engine::TryCurrent()) engine->GetClock().SetTimeScale(shown ? 1.0f : 0.0f);
    });
    Sdk()->Initialize(AppId, [self](bool, const std::string&) {
        FacebookPlatform* platform = self.Get();
        if (!platform) return;
        // The callback's own arguments are ignored; the SDK's state decides.
        if (!platform->Ready()) {
            kLog.Error("Failed to Initialize the Facebook SDK");
            return;
        }
        platform->Activate();
    });
    kLog.Debug("Initialize Facebook SDK : {}", AppId);
}

// Uses Sdk() unchecked: both callers have already found it non-null and ready.
void FacebookPlatform::Activate() {
    Sdk()->SetCollectionEnabled(true);
    kLog.Debug("ActivateApp Facebook SDK");
    FetchDeferredDeepLink();
}

void FacebookPlatform::FetchDeferredDeepLink() {
    if (!Ready()) return;
    Sdk()->FetchDeferredDeepLink([](const std::string& target, const std::string& url) {
        kLog.Debug("Facebook link target= {}", WithoutQuery(target));
        kLog.Debug("Facebook link Url= {}", WithoutQuery(url));
        if (target.empty()) return;
        kLog.Debug("Facebook DeepLinkCallback");
        const AnalyticsParams parameters = GetUrlParameters(target);
        // A target without usable parameters sends no event at all.
        if (!parameters.empty())
            AnalyticsManager::Instance().SendEvent(AnalyticsEvents::FacebookDeepLink, parameters);
    });
}

AnalyticsParams FacebookPlatform::GetUrlParameters(const std::string& url) {
    const std::vector<std::string> parts = Split(url, '?');
    if (parts.size() != 2) return {};
    AnalyticsParams parameters;
    // AnalyticsParams is a plain list that would accept a repeated key, so the set is what notices
    // one. "x?a=1&b&c=3" gives a=1 and c=3, while "x?a=1&a=2" gives nothing, although a=1 had
    // already been collected.
    std::set<std::string> keys;
    for (const std::string& pair : Split(parts[1], '&')) {
        const std::vector<std::string> kv = Split(pair, '=');
        if (kv.size() != 2) continue;
        if (!keys.insert(kv[0]).second) {
            kLog.Debug("a deep link names one of its keys twice; its parameters are not reported");
            return {};
        }
        parameters.emplace_back(kv[0], kv[1]);
    }
    return parameters;
}

// Both enum overloads only look up the name; the readiness check sits in the overload that takes a
// string.
void FacebookPlatform::SendEvent(AnalyticsEvents eventType) {
    SendEvent(AnalyticsEventName(eventType), {});
}

void FacebookPlatform::SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) {
    SendEvent(AnalyticsEventName(eventType), parameters);
}

void FacebookPlatform::SendEvent(const std::string& eventType, const AnalyticsParams& parameters) {
    if (Ready()) Sdk()->LogEvent(eventType, parameters);
}

void FacebookPlatform::SendUnlockAchievementEvent(const std::string& description) {
    if (Ready()) Sdk()->LogEvent("fb_mobile_achievement_unlocked", {{"fb_description", description}});
}

void FacebookPlatform::SendAchieveLevelEvent(const std::string& level) {
    if (Ready()) Sdk()->LogEvent("fb_mobile_level_achieved", {{"fb_level", level}});
}

void FacebookPlatform::SendOneDayRetain() {
    if (Ready()) Sdk()->LogEvent("fb_mobile_search");
}

void FacebookPlatform::UserProperty(const std::string& name, const std::string& value) {
    if (Sdk()) Sdk()->SetUserProperty(name, value);
}

} // namespace pv
