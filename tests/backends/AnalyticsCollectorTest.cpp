/*
 * Runs the analytics line collector against a real HTTP server on loopback and checks what
 * arrives, what is dropped and what is logged. Enqueue() returns before the post is made, so the
 * tests poll the Delivered() and Dropped() counters through WaitFor() before they look at results.
 * The server's handler fills its fields on another thread, and a test takes m_mutex to read them.
 * Each server is declared before the collectors that post to it and therefore outlives them.
 */
#include "backends/curl/AnalyticsCollector.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pv {
namespace {

using namespace std::chrono_literals;

// A collecting server on this machine that keeps every line it was posted.
class Collector {
public:
    Collector() {
        // The body is stored before the status is chosen, so lines answered with 503 are kept in
        // `lines` too. `failing` is atomic because tests flip it without taking m_mutex.
        m_server.Post("/batch", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            contentType = req.get_header_value("Content-Type");
            std::istringstream body(req.body);
            for (std::string line; std::getline(body, line);)
                lines.push_back(nlohmann::json::parse(line));
            ++batches;
            res.status = failing ? 503 : 204;
        });
        // Binding happens here, before the thread starts, so m_port is set and Url() is valid as
        // soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~Collector() {
        // stop() makes listen_after_bind() return; without it the join would wait forever.
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/batch"; }
    std::size_t LineCount() {
        std::lock_guard lock(m_mutex);
        return lines.size();
    }

    std::mutex m_mutex;
    std::vector<nlohmann::json> lines;
    std::string contentType;
    int batches = 0;
    std::atomic<bool> failing{false};

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

bool WaitFor(const std::function<bool()>& done) {
    // Gives up after 2000 sleeps of 2 ms, at least 4 seconds. The condition is asked once more at
    // the end, so a change during the last sleep still counts.
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(2ms);
    return done();
}

AnalyticsCollectorOptions Quick() {
    AnalyticsCollectorOptions o;
    o.batchEvery = 20ms;
    o.timeout = 5000ms;
    return o;
}

} // namespace

TEST(AnalyticsCollector, PostsTaggedLinesInBatches) {
    Collector server;
    AnalyticsCollectorOptions options = Quick();
    // Eight lines at three per batch need at least 3 posts (3 + 3 + 2); the 20 ms timer may cut
    // them into more, hence the check for "at least".
    options.maxBatchLines = 3;
    AnalyticsCollector collector(server.Url(), options);
    ASSERT_TRUE(collector.Enabled());
    for (int i = 0; i < 7; ++i)
        collector.Enqueue(i % 2 ? "flurry" : "engine",
                          R"({"t":1,"event":"LoadLevel","params":{"param":")" + std::to_string(i) + "\"}}");
    // An empty object is the edge case for adding the service tag: a comma after the tag would
    // leave invalid JSON, and the server's parse would throw.
    collector.Enqueue("firebase", "{}");
    ASSERT_TRUE(WaitFor([&] { return collector.Delivered() == 8; }));
    std::lock_guard lock(server.m_mutex);
    EXPECT_EQ(server.contentType, "application/x-ndjson");
    EXPECT_GE(server.batches, 3) << "no batch holds more than three lines";
    ASSERT_EQ(server.lines.size(), 8u);
    EXPECT_EQ(server.lines[0], nlohmann::json::parse(R"({"service":"engine","t":1,"event":"LoadLevel",
                                                         "params":{"param":"0"}})"));
    EXPECT_EQ(server.lines[5]["service"], "flurry");
    EXPECT_EQ(server.lines[6]["params"]["param"], "6");
    EXPECT_EQ(server.lines[7], nlohmann::json::parse(R"({"service":"firebase"})"));
}

TEST(AnalyticsCollector, AFailingServerOrAFullQueueDropsLinesWithOneLogLine) {
    Collector server;
    server.failing = true;
    test::LogCapture log;
    {
        AnalyticsCollector collector(server.Url(), Quick());
        for (int round = 0; round < 3; ++round) {
            collector.Enqueue("engine", R"({"t":1})");
            // Waiting for each drop puts every line in a post of its own, so three separate
            // failures must still give one log line. The refused lines are counted as dropped, not
            // tried again.
            ASSERT_TRUE(WaitFor([&] { return collector.Dropped() == static_cast<std::size_t>(round + 1); }));
        }
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("HTTP status 503"), std::string::npos) << log.Errors()[0];

        server.failing = false;
        // The same collector must recover after its failures; Delivered() counts this line alone.
        collector.Enqueue("engine", R"({"t":2})");
        ASSERT_TRUE(WaitFor([&] { return collector.Delivered() == 1; }));
    }

    log.Clear();
    AnalyticsCollectorOptions options = Quick();
    options.maxQueuedLines = 2;
    options.batchEvery = 10'000ms; // nothing leaves during the test
    AnalyticsCollector collector(server.Url(), options);
    for (int i = 0; i < 5; ++i)
        collector.Enqueue("engine", R"({"t":3})");
    // Two of the five lines fit in the queue, so 5 - 2 = 3 are dropped. There is no wait here: the
    // count must be right as soon as Enqueue() returns.
    EXPECT_EQ(collector.Dropped(), 3u);
    ASSERT_EQ(log.Errors().size(), 1u) << "said once for the three lines";
    EXPECT_NE(log.Errors()[0].find("queue is full"), std::string::npos);
}

TEST(AnalyticsCollector, OnlyHttpsOrLoopbackAddressesAreUsed) {
    test::LogCapture log;
    // The ftp address is loopback and is still refused, so both scheme and host matter. Each of
    // the four addresses costs one error, the empty one included.
    for (const char* url :
         {"http://collect.example.org/batch", "ftp://127.0.0.1/x", "file:///etc/passwd", ""}) {
        AnalyticsCollector collector(url, Quick());
        EXPECT_FALSE(collector.Enabled()) << url;
        collector.Enqueue("engine", R"({"t":1})"); // nothing happens, nothing breaks
    }
    EXPECT_EQ(log.Errors().size(), 4u);
    // An https server that does not exist: the lines are dropped, the game is not held up.
    const auto start = std::chrono::steady_clock::now();
    AnalyticsCollector collector("https://127.0.0.1:1/batch", Quick());
    EXPECT_TRUE(collector.Enabled());
    collector.Enqueue("engine", R"({"t":1})");
    // The clock was started before the constructor, so the limit covers both building the
    // collector and queueing the line.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_TRUE(WaitFor([&] { return collector.Dropped() == 1; }));
}

} // namespace pv
