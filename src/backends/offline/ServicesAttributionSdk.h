#pragma once
// The desktop's attribution SDK: it knows no ad network, so its result is the `attribution` text of
// the services file. Start hands that text to the listener on the main thread a moment later (the
// next time the queue runs), the way a vendor's SDK answers; an empty text is "no attribution yet"
// and nothing is delivered. Standard events are counted, nothing is sent anywhere.

#include "engine/time/MainThreadQueue.h"
#include "platform/AttributionSdk.h"

#include <map>
#include <memory>
#include <string>

namespace pv {

class ServicesAttributionSdk final : public AttributionSdk {
public:
    ServicesAttributionSdk(std::string attribution, std::string deviceId, MainThreadQueue::Poster poster);
    ~ServicesAttributionSdk() override;

    void SetAttributionListener(std::function<void(const std::string&)> listener) override;
    void Start(const std::string& appGuid) override;
    std::string Attribution() const override;
    std::string DeviceId() const override { return m_deviceId; }
    void SendEvent(AttributionEvent event) override;

    int EventCount(AttributionEvent event) const;

private:
    std::string m_configured;
    std::string m_delivered;
    std::string m_deviceId;
    MainThreadQueue::Poster m_poster;
    std::function<void(const std::string&)> m_listener;
    std::map<AttributionEvent, int> m_events;
    // Cleared at destruction, so a delivery still queued finds the SDK gone.
    std::shared_ptr<ServicesAttributionSdk*> m_self;
};

} // namespace pv
