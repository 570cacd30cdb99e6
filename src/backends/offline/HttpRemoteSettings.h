#pragma once
// Remote settings fetched from our own tuning address: an HTTPS GET whose answer is one JSON object
// of key -> value. The address is a build setting the composition root passes in; it must be https,
// since these values switch ads and rewards on and off. The listeners run on the main thread on a
// later frame, as the HttpClient delivers.
//
// One fetch at a time: ForceUpdate while one is running changes nothing, and the running one
// reports. A failed fetch (no answer, an error status, a body that is not one JSON object) keeps the
// values held before and says why in the completion's `failure`.

#include "backends/offline/JsonRemoteSettings.h"
#include "platform/HttpClient.h"

#include <memory>
#include <string>

namespace pv {

class MainThreadQueue;

class HttpRemoteSettings final : public JsonRemoteSettings {
public:
    // `client` must outlive this object. `queue` carries the report of a fetch that could not start
    // (an address that is not https, a refusing client); unset, the queue of the engine current at
    // the time of the fetch.
    HttpRemoteSettings(HttpClient& client, std::string url, MainThreadQueue* queue = nullptr);
    // Cancels the fetch in progress; its listeners do not run.
    ~HttpRemoteSettings() override;
    HttpRemoteSettings(const HttpRemoteSettings&) = delete;
    HttpRemoteSettings& operator=(const HttpRemoteSettings&) = delete;

    void ForceUpdate() override;
    bool Fetching() const { return m_fetching; }

private:
    void OnResponse(const HttpResponse& response);
    // Reports a fetch that could not start, on a later frame like every other outcome.
    void FailLater(std::string failure);

    HttpClient& m_client;
    std::string m_url;
    MainThreadQueue* m_queue = nullptr;
    bool m_fetching = false;
    HttpRequestId m_request = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>(); // posted refusals check it
};

} // namespace pv
