#include "services/AnalyticsManager.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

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

void AnalyticsManager::SendEvent(AnalyticsEvents events, AnalyticsParams params) {
    const char* name = AnalyticsEventName(events);
    std::string text;
    for (const auto& [key, value] : params)
        text += fmt::format(" {}={}", key, value);
    kLog.Debug("{}{}", name, text);
    Keep({name, std::nullopt, std::move(params)});
}

void AnalyticsManager::Keep(SentEvent sent) {
    m_recent.push_back(std::move(sent));
    while (m_recent.size() > kRecent)
        m_recent.pop_front();
}

} // namespace pv
