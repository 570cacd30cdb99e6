/*
 * Delivers a configured attribution text through the main-thread queue and counts events in
 * memory. Start posts the delivery, which fills m_delivered and then calls the listener; until
 * then Attribution returns an empty string.
 */
#include "backends/offline/ServicesAttributionSdk.h"

#include <utility>

namespace pv {

ServicesAttributionSdk::ServicesAttributionSdk(std::string attribution, std::string deviceId,
                                               MainThreadQueue::Poster poster)
    : m_configured(std::move(attribution)), m_deviceId(std::move(deviceId)), m_poster(std::move(poster)),
      m_self(std::make_shared<ServicesAttributionSdk*>(this)) {}

ServicesAttributionSdk::~ServicesAttributionSdk() {
    *m_self = nullptr;
}

void ServicesAttributionSdk::SetAttributionListener(std::function<void(const std::string&)> listener) {
    m_listener = std::move(listener);
}

void ServicesAttributionSdk::Start(const std::string& /*appGuid*/) {
    if (m_configured.empty()) return;
    std::weak_ptr<ServicesAttributionSdk*> self = m_self;
    // The post captures only the weak handle, so a delivery that outlives the SDK returns without
    // touching it.
    m_poster.Post([self] {
        const auto alive = self.lock();
        if (!alive || !*alive) return;
        ServicesAttributionSdk& sdk = **alive;
        // Stored before the call, so Attribution already answers inside the listener. The listener
        // is looked up now, so one set after Start but before delivery is still called.
        sdk.m_delivered = sdk.m_configured;
        if (sdk.m_listener) sdk.m_listener(sdk.m_delivered);
    });
}

std::string ServicesAttributionSdk::Attribution() const {
    return m_delivered;
}

void ServicesAttributionSdk::SendEvent(AttributionEvent event) {
    ++m_events[event];
}

int ServicesAttributionSdk::EventCount(AttributionEvent event) const {
    const auto it = m_events.find(event);
    return it == m_events.end() ? 0 : it->second;
}

} // namespace pv
