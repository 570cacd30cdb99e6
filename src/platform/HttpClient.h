#pragma once
// HTTPS requests for the few outside servers the game talks to. Requests run in the background; the
// result callback always runs later on the main thread (the backend posts it through the engine's
// MainThreadQueue), never inside Get or PostForm. Certificates are verified; request bodies, form
// values and response texts are never written to the log by the backend.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pv {

struct HttpResponse {
    int status = 0;    // HTTP status; 0 when no response arrived
    std::string text;  // the response body, also for error statuses
    std::string error; // why no response arrived (network, TLS, timeout); empty when one did

    // A 2xx answer. Error statuses and network failures both count as failures for the game.
    bool Succeeded() const { return error.empty() && status >= 200 && status < 300; }
};

// Form fields in the order they are sent.
using HttpForm = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResponse&)>;
// 0 is "no request".
using HttpRequestId = std::uint64_t;

class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual HttpRequestId Get(const std::string& url, HttpCallback done) = 0;
    // application/x-www-form-urlencoded body built from `form`.
    virtual HttpRequestId PostForm(const std::string& url, const HttpForm& form, HttpCallback done) = 0;
    // Aborts the request; its callback will not run. Unknown or finished requests: no-op.
    virtual void Cancel(HttpRequestId request) = 0;
};

} // namespace pv
