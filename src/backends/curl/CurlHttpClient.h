#pragma once
// HttpClient over libcurl. One worker thread drives every transfer through a curl multi handle, so
// requests run side by side and a cancelled one is aborted at once; each result goes to the main
// thread through a MainThreadQueue and its callback runs there on a later frame.
//
// Certificates and host names are always verified. Only http and https are spoken, and a redirect
// may only lead to https, so a tuning or attribution address can never be bent into a file read or a
// downgrade. The client writes no log line about a request: URLs may carry keys, and bodies, form
// values and response texts are the player's or the server's business. Failures reach the caller in
// HttpResponse::error, and the caller says what went wrong.
//
//     CurlHttpClient http;                      // results to Engine::Current().Queue()
//     http.Get("https://example.org/x", [](const HttpResponse& r) { ... });

#include "platform/HttpClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pv {

class MainThreadQueue;

struct CurlHttpClientOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    // The whole request, connection included; a slow server must not keep a fetch open forever.
    std::chrono::milliseconds totalTimeout{30'000};
    // Larger answers are cut off and reported as failures; nothing the game asks for comes near it.
    std::size_t maxResponseBytes = 4u << 20;
    std::string userAgent = "Plumvale";
    // A CA bundle file to trust instead of the system's store; empty uses the system's.
    std::string caBundle;
    // Where callbacks run. Unset: the queue of the engine current when the request is made. The queue
    // must outlive the client.
    MainThreadQueue* queue = nullptr;
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpClientOptions options = {});
    // Aborts what is still running; no callback of this client runs afterwards, also none already
    // handed to the queue.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Without a queue to answer on (none set, no engine running) the request is refused: 0 is
    // returned, one log line says so and `done` never runs.
    HttpRequestId Get(const std::string& url, HttpCallback done) override;
    HttpRequestId PostForm(const std::string& url, const HttpForm& form, HttpCallback done) override;
    void Cancel(HttpRequestId request) override;

    // The application/x-www-form-urlencoded text of `form`: every byte outside A-Z a-z 0-9 - . _ ~
    // percent-encoded, fields joined by '&'.
    static std::string EncodeForm(const HttpForm& form);

private:
    struct Job;
    struct Transfer;
    // The callbacks of the requests still open. Main thread only, so a callback (and whatever it
    // holds) is never run or destroyed on the worker.
    using CallbackMap = std::map<HttpRequestId, HttpCallback>;

    HttpRequestId Start(const std::string& url, bool post, std::string body, HttpCallback done);
    void WorkerLoop();
    // Without libcurl: answers every request with a failure until the client goes.
    void FailAll();
    void Wake();
    // Hands the outcome to the main thread, where the callback runs unless the request was cancelled
    // or its client is gone. Runs on the worker.
    static void Deliver(Job& job, HttpResponse response);
    static void* MakeEasy(Transfer& transfer, const CurlHttpClientOptions& options); // CURL*
    static HttpResponse Outcome(const Transfer& transfer, int curlCode);

    CurlHttpClientOptions m_options;
    HttpRequestId m_nextId = 1;
    // Posted results hold a weak reference: a cancelled request has no entry left, and a client that
    // is gone has no map left.
    std::shared_ptr<CallbackMap> m_callbacks = std::make_shared<CallbackMap>();

    // Shared with the worker.
    std::mutex m_mutex;
    std::deque<std::unique_ptr<Job>> m_incoming;
    std::vector<HttpRequestId> m_cancelled;
    bool m_stopping = false;
    std::condition_variable m_wake;      // for the thread until curl's own wake-up is there
    std::atomic<void*> m_multi{nullptr}; // CURLM*, kept out of this header; set by the thread
    std::thread m_worker;                // started by the first request
};

} // namespace pv
