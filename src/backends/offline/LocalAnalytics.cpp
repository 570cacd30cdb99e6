/*
 * Builds four pairs of sink and SDK, matched by index, and passes each flush, wait and forward
 * call on to every sink.
 */
#include "backends/offline/LocalAnalytics.h"

namespace pv {

LocalAnalytics::LocalAnalytics(const std::filesystem::path& folder, MainThreadQueue* queue,
                               AnalyticsSinkOptions base) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // A fresh copy per sink: folder and name replace those of `base`, the other options are
        // common to all four.
        AnalyticsSinkOptions options = base;
        options.folder = folder;
        options.name = kNames[i];
        m_sinks[i] = std::make_unique<AnalyticsSink>(std::move(options));
        LocalAnalyticsSdkOptions sdk;
        // Facebook and Firebase answer their start-up on a later frame, like the real SDKs.
        sdk.answerLater = i >= 2 && queue;
        sdk.queue = queue;
        // The SDK refers to its sink; m_sinks is declared before m_sdks, so the SDKs are destroyed
        // first.
        m_sdks[i] = std::make_unique<LocalAnalyticsSdk>(*m_sinks[i], std::move(sdk));
    }
}

void LocalAnalytics::FlushIfDue() {
    for (auto& sink : m_sinks)
        sink->FlushIfDue();
}

void LocalAnalytics::Flush() {
    for (auto& sink : m_sinks)
        sink->Flush();
}

void LocalAnalytics::WaitWritten() {
    for (auto& sink : m_sinks)
        sink->WaitWritten();
}

void LocalAnalytics::SetForward(const std::function<void(std::string_view, const std::string&)>& forward) {
    for (auto& sink : m_sinks)
        sink->SetForward(forward);
}

} // namespace pv
