#include "backends/curl/CurlHttpClient.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/time/MainThreadQueue.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace pv {
namespace {

constexpr Logger kLog{"CurlHttpClient"};

void InitCurlOnce() {
    // curl_global_init is not safe to race with other threads' first use; once per process is enough.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) kLog.Error("curl_global_init failed: {}", curl_easy_strerror(result));
}

CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendEncoded(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
            continue;
        }
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
}

} // namespace

struct CurlHttpClient::Job {
    HttpRequestId id = 0;
    std::string url;
    bool post = false;
    std::string body;
    std::weak_ptr<CallbackMap> callbacks;
    MainThreadQueue::Poster queue; // drops the answer once the game's frame loop is gone
};

// One running request on the worker thread.
struct CurlHttpClient::Transfer {
    std::unique_ptr<Job> job;
    CURL* easy = nullptr;
    std::string received;
    std::size_t limit = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        if (transfer->received.size() + bytes > transfer->limit) {
            transfer->tooLarge = true;
            return 0; // curl aborts the transfer with a write error
        }
        transfer->received.append(data, bytes);
        return bytes;
    }
};

CurlHttpClient::CurlHttpClient(CurlHttpClientOptions options) : m_options(std::move(options)) {
    InitCurlOnce();
    m_multi = curl_multi_init();
    if (!m_multi) {
        kLog.Error("curl_multi_init failed; every request will fail");
        return;
    }
    m_worker = std::thread([this] { WorkerLoop(); });
}

CurlHttpClient::~CurlHttpClient() {
    // Results that already wait in the queue find no callbacks once m_callbacks is gone.
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    if (m_multi) curl_multi_wakeup(Multi(m_multi));
    if (m_worker.joinable()) m_worker.join();
    if (m_multi) curl_multi_cleanup(Multi(m_multi));
}

HttpRequestId CurlHttpClient::Get(const std::string& url, HttpCallback done) {
    return Start(url, false, {}, std::move(done));
}

HttpRequestId CurlHttpClient::PostForm(const std::string& url, const HttpForm& form, HttpCallback done) {
    return Start(url, true, EncodeForm(form), std::move(done));
}

HttpRequestId CurlHttpClient::Start(const std::string& url, bool post, std::string body, HttpCallback done) {
    MainThreadQueue* queue = m_options.queue;
    if (!queue) {
        if (Engine* engine = Engine::TryCurrent()) queue = &engine->Queue();
    }
    if (!queue) {
        kLog.Error("request refused: no main-thread queue to answer on");
        return 0;
    }
    auto job = std::make_unique<Job>();
    job->id = m_nextId++;
    job->url = url;
    job->post = post;
    job->body = std::move(body);
    job->callbacks = m_callbacks;
    job->queue = queue->GetPoster();
    const HttpRequestId id = job->id;
    m_callbacks->emplace(id, std::move(done));

    if (!m_multi) {
        Deliver(*job, HttpResponse{0, {}, "the HTTP client could not start"});
        return id;
    }
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(Multi(m_multi));
    return id;
}

void CurlHttpClient::Cancel(HttpRequestId request) {
    if (m_callbacks->erase(request) == 0) return;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled.push_back(request);
    }
    if (m_multi) curl_multi_wakeup(Multi(m_multi));
}

std::string CurlHttpClient::EncodeForm(const HttpForm& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out.push_back('&');
        AppendEncoded(out, name);
        out.push_back('=');
        AppendEncoded(out, value);
    }
    return out;
}

void CurlHttpClient::Deliver(Job& job, HttpResponse response) {
    auto task = [callbacks = job.callbacks, id = job.id, response = std::move(response)] {
        const auto live = callbacks.lock();
        if (!live) return;
        const auto it = live->find(id);
        if (it == live->end()) return;
        const HttpCallback done = std::move(it->second);
        live->erase(it);
        if (done) done(response);
    };
    job.queue.Post(std::move(task));
}

void* CurlHttpClient::MakeEasy(Transfer& transfer, const CurlHttpClientOptions& options) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    const auto& job = *transfer.job;
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caBundle.c_str());
    // Worker threads must not get SIGALRM from name resolution timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttpClient::Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    if (job.post) {
        // Plain POSTFIELDS is sent as application/x-www-form-urlencoded.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, job.body.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return easy;
}

HttpResponse CurlHttpClient::Outcome(const Transfer& transfer, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (transfer.tooLarge) {
        response.error = "response larger than " + std::to_string(transfer.limit) + " bytes";
        response.status = static_cast<int>(status);
        return response;
    }
    if (code != CURLE_OK) {
        response.error = curl_easy_strerror(code);
        if (transfer.errorBuffer[0] != '\0') response.error.append(": ").append(transfer.errorBuffer);
        return response; // no complete answer arrived, so no status either
    }
    response.status = static_cast<int>(status);
    response.text = transfer.received;
    return response;
}

void CurlHttpClient::WorkerLoop() {
    std::map<HttpRequestId, std::unique_ptr<Transfer>> running;
    auto finish = [&](std::map<HttpRequestId, std::unique_ptr<Transfer>>::iterator it) {
        curl_multi_remove_handle(Multi(m_multi), it->second->easy);
        running.erase(it);
    };

    for (;;) {
        std::deque<std::unique_ptr<Job>> incoming;
        std::vector<HttpRequestId> cancelled;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            incoming.swap(m_incoming);
            cancelled.swap(m_cancelled);
        }
        for (auto& job : incoming) {
            const HttpRequestId id = job->id;
            if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) continue;
            auto transfer = std::make_unique<Transfer>();
            transfer->job = std::move(job);
            transfer->limit = m_options.maxResponseBytes;
            transfer->easy = static_cast<CURL*>(MakeEasy(*transfer, m_options));
            if (!transfer->easy || curl_multi_add_handle(Multi(m_multi), transfer->easy) != CURLM_OK) {
                Deliver(*transfer->job, HttpResponse{0, {}, "could not set up the request"});
                continue;
            }
            running.emplace(id, std::move(transfer));
        }
        for (const HttpRequestId id : cancelled) {
            const auto it = running.find(id);
            if (it != running.end()) finish(it);
        }

        int stillRunning = 0;
        curl_multi_perform(Multi(m_multi), &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* privateData = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
            auto* transfer = static_cast<Transfer*>(privateData);
            const CURLcode code = message->data.result;
            Deliver(*transfer->job, Outcome(*transfer, code));
            finish(running.find(transfer->job->id));
        }
        // Sleeps until a socket is ready, curl's next timeout, or a wake-up from Start, Cancel or the
        // destructor.
        curl_multi_poll(Multi(m_multi), nullptr, 0, 1000, nullptr);
    }
    for (auto it = running.begin(); it != running.end();) {
        curl_multi_remove_handle(Multi(m_multi), it->second->easy);
        it = running.erase(it);
    }
}

} // namespace pv
