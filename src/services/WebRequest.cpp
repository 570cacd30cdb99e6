/*
 * Runs one HTTP request through a shared client, repeating it at once after a failure until the
 * error limit is passed, then reports through one of two callbacks. Start cancels earlier work and
 * calls Attempt, whose completion goes to OnEnd, which retries or finishes.
 */
#include "services/WebRequest.h"

#include <utility>

namespace pv {
namespace {
HttpClient* g_client = nullptr;
} // namespace

void WebRequest::SetClient(HttpClient* client) {
    g_client = client;
}

HttpClient* WebRequest::Client() {
    return g_client;
}

WebRequest::WebRequest(std::string url, HttpForm form, Callback onSuccess, Callback onError)
    : m_Url(std::move(url)), m_WwwForm(std::move(form)), m_SucCallBack(std::move(onSuccess)),
      m_ErrCallBack(std::move(onError)) {}

WebRequest::WebRequest(std::string url, Callback onSuccess, Callback onError)
    : m_Url(std::move(url)), m_SucCallBack(std::move(onSuccess)), m_ErrCallBack(std::move(onError)) {}

WebRequest::~WebRequest() {
    Stop();
}

void WebRequest::Start() {
    Stop();
    Attempt();
}

void WebRequest::Stop() {
    // The id goes to the current client, so SetClient should not swap clients mid-request.
    if (m_InFlight != 0 && g_client) g_client->Cancel(m_InFlight);
    m_InFlight = 0;
}

void WebRequest::Attempt() {
    auto done = [this](const HttpResponse& response) {
        // Cleared first, so a callback that destroys or restarts this request does not cancel a
        // finished id.
        m_InFlight = 0;
        OnEnd(response);
    };
    HttpRequestId id = 0;
    if (g_client) id = m_WwwForm ? g_client->PostForm(m_Url, *m_WwwForm, done) : g_client->Get(m_Url, done);
    if (id == 0) {
        // Refused before it started: counts as a failed attempt with no answer.
        HttpResponse none;
        none.error = "no client for the request";
        OnEnd(none);
        // OnEnd may have led to this object's destruction, so no member is touched afterwards.
        return;
    }
    m_InFlight = id;
}

void WebRequest::OnEnd(const HttpResponse& response) {
    if (!response.Succeeded()) {
        ++m_CurErrorNum;
        // With a limit of 2, the third failure reports.
        if (m_CurErrorNum > m_MaxErrorNum) {
            // A copy: the callback may destroy this request.
            const Callback onError = m_ErrCallBack;
            if (onError) onError(response.text);
            return;
        }
        Attempt();
        return;
    }
    const Callback onSuccess = m_SucCallBack;
    if (onSuccess) onSuccess(response.text);
}

} // namespace pv
