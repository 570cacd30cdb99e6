/*
 * Turns single JSON lines into batched HTTP posts on one background thread. Enqueue tags a line
 * and queues it; WorkerLoop gathers a batch, releases the lock, hands the text to Post and counts
 * the lines as delivered or dropped by its answer. One mutex guards the queue, the stop flag, the
 * counters and the said-once flags. The destructor raises the stop flag, wakes the worker and
 * waits for it to end.
 */
#include "backends/curl/AnalyticsCollector.h"

#include "backends/curl/CurlApi.h"
#include "backends/offline/ServicesConfig.h"
#include "engine/base/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

namespace pv {
namespace {

constexpr Logger kLog{"AnalyticsCollector"};
constexpr std::chrono::milliseconds kLastPostTimeout{2000};

// Has to report the full size as consumed: a smaller number makes curl abort with a write error.
// Without a write function curl would print the server's answer to standard output.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

} // namespace

// A refused address leaves m_worker not joinable, which is what Enabled() tests, so Enqueue then
// returns at once and the destructor has no thread to join.
AnalyticsCollector::AnalyticsCollector(std::string url, AnalyticsCollectorOptions options)
    : m_url(std::move(url)), m_options(std::move(options)) {
    if (!IsAcceptedServerUrl(m_url)) {
        // The address itself may carry a key: it is not repeated here.
        kLog.Error("the collector address is neither https nor loopback http; analytics stay local");
        return;
    }
    m_worker = std::thread([this] { WorkerLoop(); });
}

AnalyticsCollector::~AnalyticsCollector() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void AnalyticsCollector::Enqueue(std::string_view service, const std::string& line) {
    if (!Enabled() || line.size() < 2 || line.front() != '{') return;
    // With service flurry, {"t":1} becomes {"service":"flurry","t":1}. An empty object {} has size
    // 2 and gets no comma, giving {"service":"flurry"}.
    std::string tagged = "{\"service\":\"";
    tagged += service; // the game's own service names: plain lower-case words
    tagged += line.size() > 2 ? "\"," : "\"";
    tagged.append(line, 1, std::string::npos);
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() >= m_options.maxQueuedLines) {
            ++m_dropped;
            if (!m_saidFull)
                kLog.Error("the collector's queue is full; analytics lines are dropped until it drains");
            m_saidFull = true;
            return;
        }
        m_saidFull = false;
        // The batch clock starts with the line that ends an empty queue; later lines must not push
        // the due time back.
        if (m_queue.empty()) m_firstQueued = std::chrono::steady_clock::now();
        m_queue.push_back(std::move(tagged));
    }
    m_wake.notify_one();
}

std::size_t AnalyticsCollector::Delivered() const {
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

std::size_t AnalyticsCollector::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void AnalyticsCollector::WorkerLoop() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) return; // stopping with nothing left
        // Gather a batch: full, or the first line's wait is over, or the game is ending.
        const auto due = m_firstQueued + m_options.batchEvery;
        m_wake.wait_until(lock, due,
                          [this] { return m_stopping || m_queue.size() >= m_options.maxBatchLines; });
        // Read once, before the lock is released: if stopping is raised during the post, this
        // batch still counts as an ordinary one and the next pass sends the rest or returns.
        const bool last = m_stopping;
        std::string body;
        std::size_t lines = 0;
        // The last batch takes everything left, so lines of the final seconds are not lost.
        while (!m_queue.empty() && (last || lines < m_options.maxBatchLines)) {
            body += m_queue.front();
            body += '\n';
            m_queue.pop_front();
            ++lines;
        }
        // Leftover lines start a new wait. Of 1200 queued lines, with batches of 500, the second
        // 500 follow without waiting because they are already full, and the last 200 wait up to
        // batchEvery for company.
        if (!m_queue.empty()) m_firstQueued = std::chrono::steady_clock::now();
        // The post can take seconds; holding the lock through it would block Enqueue and the two
        // counters' readers.
        lock.unlock();
        // At the end the game waits for this one post: it gets a short time.
        const std::string failure =
            Post(body, last ? std::min(m_options.timeout, kLastPostTimeout) : m_options.timeout);
        lock.lock();
        if (failure.empty()) {
            m_delivered += lines;
            m_saidFailing = false;
        } else {
            m_dropped += lines;
            if (!m_saidFailing)
                kLog.Error(
                    "a batch of {} analytics lines could not be posted ({}); lines are dropped until one "
                    "goes through",
                    lines, failure);
            m_saidFailing = true;
        }
        if (last) return;
    }
}

std::string AnalyticsCollector::Post(const std::string& body, std::chrono::milliseconds timeout) const {
    // libcurl is opened on the collector's thread, by its first post.
    if (std::string why; !CurlApi::Get(&why)) return "libcurl could not be loaded: " + why;
    CURL* easy = Curl().easy_init();
    if (!easy) return "no transfer could be made";
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = Curl().slist_append(nullptr, "Content-Type: application/x-ndjson");
    Curl().easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.caBundle.empty()) Curl().easy_setopt(easy, CURLOPT_CAINFO, m_options.caBundle.c_str());
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // curl keeps this pointer without copying, so body has to live until easy_perform returns.
    Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, "Plumvale");
    const CURLcode code = Curl().easy_perform(easy);
    long status = 0;
    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    Curl().slist_free_all(headers);
    Curl().easy_cleanup(easy);
    if (code != CURLE_OK) return error[0] ? error : Curl().easy_strerror(code);
    // Redirects are not followed, so a 302 ends here as a failure, while 200 or 204 passes and
    // yields the empty string that means delivered.
    if (status < 200 || status >= 300) return "HTTP status " + std::to_string(status);
    return {};
}

} // namespace pv
