#pragma once
// The four local analytics services of a desktop run, each with its own sink in <data>/analytics/:
// engine.jsonl, flurry.jsonl, facebook.jsonl and firebase.jsonl. The engine's service and Flurry
// are ready at once; Facebook and Firebase settle on the next frame, as their SDKs do.
//
//     LocalAnalytics analytics(dataFolder / "analytics", &engine.Queue());
//     AnalyticsManager::SetServices({&analytics.Engine(), &analytics.Flurry(), ...});
//     Node::Create("LocalAnalytics")->AddComponent<LocalAnalyticsPump>(analytics);

#include "backends/offline/AnalyticsSink.h"
#include "backends/offline/LocalAnalyticsSdk.h"
#include "engine/scene/Component.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pv {

class LocalAnalytics {
public:
    static constexpr std::array<const char*, 4> kNames{"engine", "flurry", "facebook", "firebase"};

    // `queue` answers the services that settle later; it must outlive this object.
    LocalAnalytics(const std::filesystem::path& folder, MainThreadQueue* queue,
                   AnalyticsSinkOptions base = {});

    AnalyticsSdk& Engine() { return *m_sdks[0]; }
    AnalyticsSdk& Flurry() { return *m_sdks[1]; }
    AnalyticsSdk& Facebook() { return *m_sdks[2]; }
    AnalyticsSdk& Firebase() { return *m_sdks[3]; }
    AnalyticsSink& Sink(std::size_t index) { return *m_sinks[index]; }

    void FlushIfDue();
    void Flush();
    // Waits until every sink's writer has written what it was handed.
    void WaitWritten();
    // Every line of every sink also goes here, with the sink's name.
    void SetForward(const std::function<void(std::string_view name, const std::string& line)>& forward);

private:
    std::array<std::unique_ptr<AnalyticsSink>, 4> m_sinks;
    std::array<std::unique_ptr<LocalAnalyticsSdk>, 4> m_sdks;
};

// Writes the sinks out every frame when due and at once when the application is paused.
class LocalAnalyticsPump : public Component {
public:
    explicit LocalAnalyticsPump(LocalAnalytics& analytics) : m_analytics(analytics) {}

    void Update() override { m_analytics.FlushIfDue(); }
    void OnApplicationPause(bool paused) override {
        if (paused) m_analytics.Flush();
    }
    void OnDestroy() override { m_analytics.Flush(); }

private:
    LocalAnalytics& m_analytics;
};

} // namespace pv
