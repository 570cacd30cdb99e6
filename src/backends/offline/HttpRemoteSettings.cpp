/*
 * Fetches the settings text with one GET and hands the outcome to the base class: Accept for a
 * successful answer, Fail for the rest. m_fetching stays set from the start of a fetch, or of a
 * posted refusal, until its outcome arrives, and ForceUpdate returns at once meanwhile. m_request
 * is non-zero only while the client still owes an answer, which tells the destructor whether to
 * cancel.
 */
#include "backends/offline/HttpRemoteSettings.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/time/MainThreadQueue.h"

#include <cctype>
#include <utility>

namespace pv {
namespace {

constexpr Logger kLog{"HttpRemoteSettings"};

bool IsHttps(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    // The bare scheme with nothing after it is refused too, and the length check keeps url[i] in
    // range below.
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

} // namespace

HttpRemoteSettings::HttpRemoteSettings(HttpClient& client, std::string url, MainThreadQueue* queue)
    : m_client(client), m_url(std::move(url)), m_queue(queue) {}

HttpRemoteSettings::~HttpRemoteSettings() {
    // The client's callback holds a plain `this`, so it must not run after destruction.
    if (m_request != 0) m_client.Cancel(m_request);
}

void HttpRemoteSettings::ForceUpdate() {
    if (m_fetching) return;
    if (!IsHttps(m_url)) {
        // The address is a build setting and may hold a key: it is not repeated.
        FailLater("the tuning address is not an https address");
        return;
    }
    // Set before Get, since an answer given inside Get clears it again.
    m_fetching = true;
    const HttpRequestId id =
        m_client.Get(m_url, [this](const HttpResponse& response) { OnResponse(response); });
    if (id == 0) {
        // A client that refuses never calls back.
        m_fetching = false;
        FailLater("the HTTP client refused the request");
        return;
    }
    // A client that broke its promise and answered inside Get has already cleared m_fetching.
    if (m_fetching) m_request = id;
}

void HttpRemoteSettings::FailLater(std::string failure) {
    MainThreadQueue* queue = m_queue;
    if (!queue) {
        if (Engine* engine = Engine::TryCurrent()) queue = &engine->Queue();
    }
    if (!queue) {
        kLog.Error("fetch refused ({}) and no main-thread queue runs to report it", failure);
        return;
    }
    m_fetching = true;
    queue->Post([this, alive = std::weak_ptr<char>(m_alive), failure = std::move(failure)]() mutable {
        if (alive.expired()) return;
        // Cleared before the listeners run, so one of them may call ForceUpdate again.
        m_fetching = false;
        Fail(0, std::move(failure));
    });
}

void HttpRemoteSettings::OnResponse(const HttpResponse& response) {
    m_fetching = false;
    m_request = 0;
    if (!response.error.empty()) {
        Fail(response.status, "unreachable: " + response.error);
        return;
    }
    if (!response.Succeeded()) {
        Fail(response.status, "the server answered HTTP " + std::to_string(response.status));
        return;
    }
    Accept(response.text, response.status);
}

} // namespace pv
