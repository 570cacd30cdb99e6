/*
 * Runs HTTP requests on one worker thread and brings each answer back to the main thread. Start
 * stores the callback in a main-thread map, puts a Job on the incoming list and wakes the worker.
 * WorkerLoop wraps the Job in a Transfer, drives it through the curl multi handle and passes the
 * result to Deliver, which posts a task that looks the callback up again by id. The mutex guards
 * the incoming list, the cancelled list and the stop flag; the callback map is kept off the
 * worker, which holds just weak references to it.
 */
#include "backends/curl/CurlHttpClient.h"

#include "backends/curl/CurlApi.h"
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

CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Works byte by byte, so a space becomes %20 (not +), and / (0x2F) gives digits 2 and F, hence
// %2F. The cast to unsigned matters where char is signed: a byte above 0x7F would otherwise index
// before the start of kHex.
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

    // The easy handle must have left the multi handle by now; the places that drop a running
    // Transfer remove it first.
    ~Transfer() {
        if (easy) Curl().easy_cleanup(easy);
    }

    // Called by curl with each piece of the body, with the Transfer given as CURLOPT_WRITEDATA.
    // The check comes before the append, so received never grows past the limit; an answer of
    // exactly limit bytes still passes.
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

CurlHttpClient::CurlHttpClient(CurlHttpClientOptions options) : m_options(std::move(options)) {}

CurlHttpClient::~CurlHttpClient() {
    // Results that already wait in the queue find no callbacks once m_callbacks is gone.
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    Wake();
    if (m_worker.joinable()) m_worker.join();
    // Cleaned up after the join, because the worker uses the handle until it ends and takes its
    // transfers out of it on the way. It is null when no request was made or curl could not start,
    // and then Curl() must not be touched.
    if (void* multi = m_multi.load()) Curl().multi_cleanup(Multi(multi));
}

// Callers change the shared lists or the stop flag before calling this. If the worker stores
// m_multi just after the null check here, the change is not lost: its loop looks at the flag and
// lists before its first poll. A curl wake-up sent between two polls makes the next one return at
// once.
void CurlHttpClient::Wake() {
    if (void* multi = m_multi.load())
        Curl().multi_wakeup(Multi(multi));
    else
        m_wake.notify_all();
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
    // Ids count up from 1, which leaves 0 free as the answer for a refused request.
    job->id = m_nextId++;
    job->url = url;
    job->post = post;
    job->body = std::move(body);
    job->callbacks = m_callbacks;
    job->queue = queue->GetPoster();
    // Copied out because the job is moved to the worker's list before the id is returned.
    const HttpRequestId id = job->id;
    m_callbacks->emplace(id, std::move(done));

    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(job));
    }
    // The first request starts the client's thread, which opens libcurl: a run that asks nothing
    // of a server never loads it.
    if (!m_worker.joinable()) m_worker = std::thread([this] { WorkerLoop(); });
    Wake();
    return id;
}

void CurlHttpClient::Cancel(HttpRequestId request) {
    // No entry means the request was already answered, cancelled or never existed, so the worker
    // need not be woken. Erasing here is what silences the callback, even if its result is already
    // waiting in the queue.
    if (m_callbacks->erase(request) == 0) return;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled.push_back(request);
    }
    Wake();
}

// The fields a = "b c" and d = "" give a=b%20c&d=. Even an empty first name leaves its = in the
// text, so the emptiness test still puts & before the second field.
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
        // Moved out and erased before the call, so the callback may start or cancel requests, and
        // thereby change the map, without disturbing this code. The locked pointer keeps the map
        // alive even if the callback destroys the client.
        const HttpCallback done = std::move(it->second);
        live->erase(it);
        if (done) done(response);
    };
    job.queue.Post(std::move(task));
}

void* CurlHttpClient::MakeEasy(Transfer& transfer, const CurlHttpClientOptions& options) {
    CURL* easy = Curl().easy_init();
    if (!easy) return nullptr;
    const auto& job = *transfer.job;
    Curl().easy_setopt(easy, CURLOPT_URL, job.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty()) Curl().easy_setopt(easy, CURLOPT_CAINFO, options.caBundle.c_str());
    // Worker threads must not get SIGALRM from name resolution timeouts.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttpClient::Transfer::Write);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Lets WorkerLoop get from a finished easy handle back to its Transfer. curl holds the bare
    // address, so the Transfer must stay where it is; it lives on the heap and just its unique_ptr
    // moves into the map.
    Curl().easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    if (job.post) {
        // Plain POSTFIELDS is sent as application/x-www-form-urlencoded.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        // curl copies the body at this call, so the size has to be set beforehand; otherwise it
        // would measure the text up to the first zero byte.
        Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, job.body.c_str());
    } else {
        Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return easy;
}

HttpResponse CurlHttpClient::Outcome(const Transfer& transfer, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    HttpResponse response;
    long status = 0;
    Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // Tested before the curl code: stopping in Write also makes curl report a write error, which
    // would hide the real reason.
    if (transfer.tooLarge) {
        response.error = "response larger than " + std::to_string(transfer.limit) + " bytes";
        response.status = static_cast<int>(status);
        return response;
    }
    if (code != CURLE_OK) {
        response.error = Curl().easy_strerror(code);
        if (transfer.errorBuffer[0] != '\0') response.error.append(": ").append(transfer.errorBuffer);
        return response; // no complete answer arrived, so no status either
    }
    // A 404 or 500 arrives here too, with its status, its text and an empty error; error is filled
    // just when no usable answer came.
    response.status = static_cast<int>(status);
    response.text = transfer.received;
    return response;
}

// Keeps the thread serving after a failed start, so later requests get an answer as well instead
// of waiting forever. It sleeps on m_wake, since m_multi stays null and Wake then takes that path.
void CurlHttpClient::FailAll() {
    for (;;) {
        std::deque<std::unique_ptr<Job>> incoming;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_incoming.empty(); });
            if (m_stopping) return;
            incoming.swap(m_incoming);
        }
        for (auto& job : incoming)
            Deliver(*job, HttpResponse{0, {}, "the HTTP client could not start"});
    }
}

void CurlHttpClient::WorkerLoop() {
    std::string why;
    void* const multi = CurlApi::Get(&why) ? Curl().multi_init() : nullptr;
    if (!multi) {
        kLog.Error("the HTTP client could not start ({}); every request fails",
                   why.empty() ? "curl_multi_init failed" : why);
        FailAll();
        return;
    }
    // From here on Start, Cancel and the destructor wake the thread through curl.
    m_multi.store(multi);
    CURLM* const handle = Multi(multi);
    std::map<HttpRequestId, std::unique_ptr<Transfer>> running;
    // Removal from the multi handle comes first, because erasing the entry destroys the Transfer
    // and with it the easy handle.
    auto finish = [&](std::map<HttpRequestId, std::unique_ptr<Transfer>>::iterator it) {
        Curl().multi_remove_handle(handle, it->second->easy);
        running.erase(it);
    };

    for (;;) {
        std::deque<std::unique_ptr<Job>> incoming;
        std::vector<HttpRequestId> cancelled;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            // Both lists are taken under one lock, so a request started and cancelled before this
            // pass shows up in both and is skipped below without ever being sent.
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
            // On failure the Transfer ends with this pass and frees its easy handle, if it got
            // one.
            if (!transfer->easy || Curl().multi_add_handle(handle, transfer->easy) != CURLM_OK) {
                Deliver(*transfer->job, HttpResponse{0, {}, "could not set up the request"});
                continue;
            }
            running.emplace(id, std::move(transfer));
        }
        for (const HttpRequestId id : cancelled) {
            const auto it = running.find(id);
            // A cancelled id may be absent: its transfer has finished already, or it was skipped
            // above.
            if (it != running.end()) finish(it);
        }

        int stillRunning = 0;
        Curl().multi_perform(handle, &stillRunning);
        int left = 0;
        while (CURLMsg* message = Curl().multi_info_read(handle, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* privateData = nullptr;
            Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
            auto* transfer = static_cast<Transfer*>(privateData);
            // Copied now because finish removes the handle, after which curl's message is no
            // longer valid.
            const CURLcode code = message->data.result;
            Deliver(*transfer->job, Outcome(*transfer, code));
            finish(running.find(transfer->job->id));
        }
        // Sleeps until a socket is ready, curl's next timeout, or a wake-up from Start, Cancel or the
        // destructor.
        Curl().multi_poll(handle, nullptr, 0, 1000, nullptr);
    }
    // Aborts what is still running without calling Deliver: the client is being destroyed, so no
    // callback is due.
    for (auto it = running.begin(); it != running.end();) {
        Curl().multi_remove_handle(handle, it->second->easy);
        it = running.erase(it);
    }
}

} // namespace pv
