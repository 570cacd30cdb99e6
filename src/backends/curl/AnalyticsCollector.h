#pragma once
// Posts the analytics lines of the local services to a collecting server as well, in batches, from
// a worker thread of its own. The frame never waits for it: Enqueue only appends to a bounded queue.
// When the queue is full, or a batch cannot be delivered, the lines are dropped and one log line
// says so (once, until lines flow again). Nothing is retried and nothing is kept on disk for it:
// the local sinks are the record. What is queued at the end goes out in one last, short post.
//
// A batch is one POST of application/x-ndjson: one JSON object a line, the sink's line with the
// service that wrote it in front, {"service":"flurry","t":...,"event":...,"params":{...}}.
//
// Only https:// addresses (certificates and host names verified, no redirects) and plain http:// to
// this machine are accepted; any other address leaves the collector off, with one log line.
//
//     AnalyticsCollector collector("https://collect.example.org/batch");
//     analytics.SetForward([&](std::string_view service, const std::string& line) {
//         collector.Enqueue(service, line); });

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pv {

struct AnalyticsCollectorOptions {
    std::size_t maxQueuedLines = 5000;
    std::size_t maxBatchLines = 500;
    // A batch goes out when it is full or this long after its first line arrived.
    std::chrono::milliseconds batchEvery{2000};
    std::chrono::milliseconds timeout{10'000};
    // A CA bundle file to trust instead of the system's store (tests); empty: the system's.
    std::string caBundle;
};

class AnalyticsCollector {
public:
    explicit AnalyticsCollector(std::string url, AnalyticsCollectorOptions options = {});
    // Posts what is still queued in one last batch (given at most 2 s) and stops the worker.
    ~AnalyticsCollector();
    AnalyticsCollector(const AnalyticsCollector&) = delete;
    AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

    // False when the address was refused.
    bool Enabled() const { return m_worker.joinable(); }
    // One sink line (a JSON object, without its newline) of the named service. Any thread.
    void Enqueue(std::string_view service, const std::string& line);

    // Lines delivered and dropped so far.
    std::size_t Delivered() const;
    std::size_t Dropped() const;

private:
    void WorkerLoop();
    // The server's answer: empty when it took the batch, else why not.
    std::string Post(const std::string& body, std::chrono::milliseconds timeout) const;

    std::string m_url;
    AnalyticsCollectorOptions m_options;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    std::chrono::steady_clock::time_point m_firstQueued;
    bool m_stopping = false;
    bool m_saidFull = false;
    bool m_saidFailing = false;
    std::size_t m_delivered = 0;
    std::size_t m_dropped = 0;
    std::thread m_worker;
};

} // namespace pv
