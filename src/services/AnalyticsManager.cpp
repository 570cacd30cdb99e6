#include "services/AnalyticsManager.h"

#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"AnalyticsManager"};
} // namespace

void AnalyticsManager::SendEvent(AnalyticsEvents events) {
    const char* name = AnalyticsEventName(events);
    kLog.Debug("{}", name);
    Keep({name, std::nullopt});
}

void AnalyticsManager::SendEvent(AnalyticsEvents events, std::string param) {
    const char* name = AnalyticsEventName(events);
    kLog.Debug("{} param={}", name, param);
    Keep({name, std::move(param)});
}

void AnalyticsManager::Keep(SentEvent sent) {
    m_recent.push_back(std::move(sent));
    while (m_recent.size() > kRecent)
        m_recent.pop_front();
}

} // namespace pv
