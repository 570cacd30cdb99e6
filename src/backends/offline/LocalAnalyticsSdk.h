#pragma once
// A stand-in analytics SDK that keeps what it receives in its own local sink (AnalyticsSink), so a
// desktop run leaves a record of every event, property and user id each service would have got.
//
// Like a vendor SDK it may settle later: with `answerLater` set, Initialize answers on the next
// frame through the main-thread queue and events are dropped until then. It never covers the game
// and has no deferred deep link unless one is given.

#include "platform/AnalyticsSdk.h"

#include <memory>
#include <string>

namespace pv {

class AnalyticsSink;
class MainThreadQueue;

struct LocalAnalyticsSdkOptions {
    bool answerLater = false;
    // Where a later answer is posted; required when answerLater is set.
    MainThreadQueue* queue = nullptr;
    // The deferred deep link this install "arrived with" (empty: none).
    std::string deepLinkTarget;
};

class LocalAnalyticsSdk final : public AnalyticsSdk {
public:
    // `sink` must outlive the SDK.
    LocalAnalyticsSdk(AnalyticsSink& sink, LocalAnalyticsSdkOptions options = {});
    ~LocalAnalyticsSdk() override;

    void Initialize(std::string_view key,
                    std::function<void(bool ready, const std::string& status)> done) override;
    bool IsReady() const override { return m_ready; }
    void SetCollectionEnabled(bool enabled) override { m_enabled = enabled; }
    void LogEvent(std::string_view name, const AnalyticsParameters& parameters = {}) override;
    void LogStandardEvent(AnalyticsStandardEvent event, std::string_view parameter = {}) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    void SetUserId(std::string_view id) override;
    void FetchDeferredDeepLink(
        std::function<void(const std::string& target, const std::string& url)> done) override;
    void SetGameVisibilityListener(std::function<void(bool shown)> listener) override;

    AnalyticsSink& Sink() { return m_sink; }

private:
    void Answer(std::function<void()> call);

    AnalyticsSink& m_sink;
    LocalAnalyticsSdkOptions m_options;
    bool m_ready = false;
    bool m_enabled = true;
    // Posted answers check it, so none runs once the SDK is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pv
