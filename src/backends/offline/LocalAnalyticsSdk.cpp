/*
 * Writes analytics calls to a local sink and answers start-up and deep link requests through
 * Answer, either inside the call or from the main-thread queue. Initialize has to be answered
 * before events are written; user properties and ids go to the sink regardless.
 */
#include "backends/offline/LocalAnalyticsSdk.h"

#include "backends/offline/AnalyticsSink.h"
#include "engine/time/MainThreadQueue.h"

namespace pv {

LocalAnalyticsSdk::LocalAnalyticsSdk(AnalyticsSink& sink, LocalAnalyticsSdkOptions options)
    : m_sink(sink), m_options(std::move(options)) {}

LocalAnalyticsSdk::~LocalAnalyticsSdk() {
    *m_alive = false;
}

void LocalAnalyticsSdk::Answer(std::function<void()> call) {
    if (!m_options.answerLater || !m_options.queue) {
        call();
        return;
    }
    // The queued call captures the SDK's `this`, so the flag is checked first; a weak pointer lets
    // the flag go with the SDK.
    std::weak_ptr<bool> alive = m_alive;
    m_options.queue->Post([alive, call = std::move(call)] {
        if (auto a = alive.lock(); a && *a) call();
    });
}

void LocalAnalyticsSdk::Initialize(std::string_view, std::function<void(bool, const std::string&)> done) {
    Answer([this, done = std::move(done)] {
        m_ready = true;
        if (done) done(true, "Available");
    });
}

void LocalAnalyticsSdk::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
    // Events that come too early or while collection is off are dropped, not kept for later.
    if (!m_ready || !m_enabled) return;
    m_sink.WriteEvent(name, parameters);
}

// Goes through LogEvent, so the same ready and enabled checks apply. The retention event ignores
// `parameter`.
void LocalAnalyticsSdk::LogStandardEvent(AnalyticsStandardEvent event, std::string_view parameter) {
    switch (event) {
    case AnalyticsStandardEvent::UnlockAchievement:
        LogEvent("unlock_achievement", {{"achievement_id", std::string(parameter)}});
        break;
    case AnalyticsStandardEvent::LevelAchieved:
        LogEvent("level_up", {{"level", std::string(parameter)}});
        break;
    case AnalyticsStandardEvent::OneDayRetention:
        LogEvent("one_day_retention");
        break;
    }
}

void LocalAnalyticsSdk::SetUserProperty(std::string_view name, std::string_view value) {
    m_sink.WriteUserProperty(name, value);
}

void LocalAnalyticsSdk::SetUserId(std::string_view id) {
    m_sink.WriteUserId(id);
}

void LocalAnalyticsSdk::FetchDeferredDeepLink(
    std::function<void(const std::string&, const std::string&)> done) {
    Answer([this, done = std::move(done)] {
        // The one configured text serves as both target and url; when it is empty, `done` still
        // runs, with two empty strings.
        if (done) done(m_options.deepLinkTarget, m_options.deepLinkTarget);
    });
}

void LocalAnalyticsSdk::SetGameVisibilityListener(std::function<void(bool)>) {
    // Nothing of this SDK ever covers the game.
}

} // namespace pv
