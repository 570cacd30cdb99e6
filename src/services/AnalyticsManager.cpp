/*
 * Fans each analytics call out to four service adapters that live as components on the manager's
 * own node, and keeps a short list of the latest events. SetServices has to run before the manager
 * awakes, because Awake hands the services to the adapters as it creates them. After that every
 * call goes through EachPlatform, which keeps one adapter's exception from reaching the others or
 * the caller.
 */
#include "services/AnalyticsManager.h"

#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "services/EngineAnalyticsPlatform.h"
#include "services/FacebookPlatform.h"
#include "services/FirebasePlatform.h"
#include "services/FlurryPlatform.h"

#include <exception>

namespace pv {
namespace {

constexpr Logger kLog{"AnalyticsManager"};
AnalyticsServices g_services;

} // namespace

void AnalyticsManager::SetServices(const AnalyticsServices& services) {
    // Read only in Awake: a later change does not reach adapters that already exist.
    g_services = services;
}

void AnalyticsManager::Awake() {
    SceneSingleton::Awake();
    // A second manager removes itself in the hook above and makes no adapters.
    if (!CheckInstance() || &Instance() != this || !m_platforms.empty()) return;
    // The order of these four lines is the order in which each later call visits the adapters.
    Node* node = GetNode();
    m_platforms.emplace_back(node->AddComponent<EngineAnalyticsPlatform>(g_services.engine));
    m_platforms.emplace_back(node->AddComponent<FlurryPlatform>(g_services.flurry));
    m_platforms.emplace_back(node->AddComponent<FacebookPlatform>(g_services.facebook));
    m_platforms.emplace_back(node->AddComponent<FirebasePlatform>(g_services.firebase, g_services.host));
    EachPlatform("Init", [](AnalyticsPlatform& p) { p.Init(); });
    // Comes after every adapter's Init, so the first event never reaches one that has not been
    // started. The flag is written after sending: a run cut off between the two sends the event
    // again next time rather than losing it.
    if (PlayerPrefsUtil::GetInt(FirstOpenKey) == 0) {
        SendEvent(AnalyticsEvents::FirstOpen);
        PlayerPrefsUtil::SetInt(FirstOpenKey, 1);
    }
}

void AnalyticsManager::OnDestroy() {
    EachPlatform("Destory", [](AnalyticsPlatform& p) { p.Destory(); });
}

// Calls every living adapter in turn; `what` only labels the log line. If the second adapter
// throws, the error is logged and the third and fourth still get the call.
template <class Call> void AnalyticsManager::EachPlatform(const char* what, const Call& call) {
    for (const auto& ref : m_platforms) {
        AnalyticsPlatform* platform = ref.Get();
        // An adapter can be gone before the manager, for instance during teardown, and is then
        // skipped.
        if (!platform) continue;
        try {
            call(*platform);
        } catch (const std::exception& e) {
            kLog.Error("{} failed in one adapter: {}", what, e.what());
        } catch (...) {
            kLog.Error("{} failed in one adapter with an unknown error", what);
        }
    }
}

void AnalyticsManager::SendEvent(AnalyticsEvents events) {
    EachPlatform(AnalyticsEventName(events), [events](AnalyticsPlatform& p) { p.SendEvent(events); });
    Keep({AnalyticsEventName(events)});
}

void AnalyticsManager::SendEvent(AnalyticsEvents events, std::string param) {
    EachPlatform(AnalyticsEventName(events), [&](AnalyticsPlatform& p) {
        // Built anew for each adapter, with the single value under the key "param".
        const AnalyticsParams own{{"param", param}};
        p.SendEvent(events, own);
    });
    // The move must wait until here, since the lambda above reads param by reference for each
    // adapter.
    Keep({AnalyticsEventName(events), std::move(param)});
}

void AnalyticsManager::SendEvent(AnalyticsEvents events, AnalyticsParams params) {
    EachPlatform(AnalyticsEventName(events), [&](AnalyticsPlatform& p) { p.SendEvent(events, params); });
    // The empty middle field is the place of the single-value overload's param.
    Keep({AnalyticsEventName(events), std::nullopt, std::move(params)});
}

void AnalyticsManager::SendEvent(const std::string& key, AnalyticsParams params) {
    EachPlatform(key.c_str(), [&](AnalyticsPlatform& p) { p.SendEvent(key, params); });
    Keep({key, std::nullopt, std::move(params)});
}

void AnalyticsManager::UserProperty(AnalyticsEvents name, const std::string& value) {
    // Unlike events, user properties are not added to the recent list.
    const std::string text = AnalyticsEventName(name);
    EachPlatform(text.c_str(), [&](AnalyticsPlatform& p) { p.UserProperty(text, value); });
}

void AnalyticsManager::SendUnlockAchievementEvent(const std::string& description) {
    EachPlatform("SendUnlockAchievementEvent",
                 [&](AnalyticsPlatform& p) { p.SendUnlockAchievementEvent(description); });
}

void AnalyticsManager::SendOneDayRetain() {
    EachPlatform("SendOneDayRetain", [](AnalyticsPlatform& p) { p.SendOneDayRetain(); });
}

std::string AnalyticsManager::AnalyticsUserId() const {
    // Finds the adapter by its type, not its position; the result is empty before Awake has made
    // it or once it is gone.
    for (const auto& ref : m_platforms)
        if (auto* firebase = dynamic_cast<FirebasePlatform*>(ref.Get())) return firebase->userId;
    return {};
}

void AnalyticsManager::Keep(SentEvent sent) {
    m_recent.push_back(std::move(sent));
    // Drops the oldest entries first, so the list never holds more than kRecent once this returns.
    while (m_recent.size() > kRecent)
        m_recent.pop_front();
}

} // namespace pv
