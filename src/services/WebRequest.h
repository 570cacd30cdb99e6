#pragma once
// One request to one of the game's servers, tried again at once when it fails:
//
//     m_request = std::make_unique<WebRequest>(url, form, onSuccess, onError);
//     m_request->Start();   // a POST with the form; without a form a GET
//
// A failed attempt (an error status or no answer) is retried until m_MaxErrorNum retries have
// failed too; then the error callback runs once with the last response text. Both callbacks run on
// the main thread. Destroying the object, or Stop, abandons the attempt in flight: no callback runs.
// Without a client (SetClient), or with one that refuses the request, the attempt fails at once.

#include "platform/HttpClient.h"

#include <functional>
#include <optional>
#include <string>

namespace pv {

class WebRequest {
public:
    using Callback = std::function<void(const std::string& text)>;

    // The client every request goes through (the composition root, once); null: none.
    static void SetClient(HttpClient* client);
    static HttpClient* Client();

    WebRequest(std::string url, HttpForm form, Callback onSuccess, Callback onError);
    WebRequest(std::string url, Callback onSuccess, Callback onError);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    void SetErrorReSendNum(int Num) { m_MaxErrorNum = Num; }
    void Start();
    void Stop();

    // Failed attempts so far.
    int ErrorCount() const { return m_CurErrorNum; }
    bool Running() const { return m_InFlight != 0; }

private:
    void Attempt();
    void OnEnd(const HttpResponse& response);

    int m_MaxErrorNum = 1;
    int m_CurErrorNum = 0;
    std::string m_Url;
    std::optional<HttpForm> m_WwwForm;
    Callback m_SucCallBack;
    Callback m_ErrCallBack;
    HttpRequestId m_InFlight = 0;
};

} // namespace pv
