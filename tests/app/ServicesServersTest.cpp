// The shipped game talking to the attribution and consent servers a services file names, here
// plain-http servers on this machine.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pv;
using nlohmann::json;

namespace {

// The server answers on its own thread while the test's thread steps the game, so whatever a
// handler shares with the test must be atomic or guarded by the mutex.
class ServicesServers : public test::GameDriverFixture {
protected:
    ServicesServers() : GameDriverFixture(5) {}
    ~ServicesServers() override {
        // The listening call returns only once the server is stopped, so stopping has to come
        // before the join. A test that never called Listen has no thread to join.
        server.stop();
        if (listening.joinable()) listening.join();
    }
    // Binds here and serves on the other thread, so the port is known before the address is
    // returned. Call it once per test, after the handlers are registered: assigning over a thread
    // that is still running ends the process.
    std::string Listen() {
        const int port = server.bind_to_any_port("127.0.0.1");
        EXPECT_GT(port, 0);
        listening = std::thread([this] { server.listen_after_bind(); });
        return "http://127.0.0.1:" + std::to_string(port);
    }
    // Call before the driver is made. The temporary stream closes at the end of the statement, so
    // the file is complete by then.
    void Services(const json& file) {
        options.servicesFile = data.Path() / "services.json";
        std::ofstream(options.servicesFile) << file.dump();
    }
    // Game seconds one at a time until `done` holds for the game's state (at most `limit` of them).
    json WaitFor(ScriptDriver& driver, const std::function<bool(const json&)>& done, int limit = 20) {
        json state;
        for (int i = 0; i < limit; ++i) {
            // The state is tested after the step, so at least one game second passes. At the limit
            // the last state is returned, and the caller has to check it.
            Run(driver, "wait 1");
            state = Run(driver, "dump -");
            if (done(state)) return state;
            // Game seconds can pass faster than real ones; this pause gives the request and its
            // answer real time to travel.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return state;
    }
    static int Count(const json& windows, const std::string& name) {
        int n = 0;
        for (const auto& w : windows)
            n += w == name;
        return n;
    }

    httplib::Server server;
    std::thread listening;
    std::mutex mutex;
};

} // namespace

TEST_F(ServicesServers, ConsentAnswerTrueOpensTheDialogOnceAndIsNeverAskedAgain) {
    // Atomic because the handler counts on the server's thread.
    std::atomic<int> asked{0};
    server.Get("/getconfig/pubvendors", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content(R"({"gdpr": 1, "is_request_in_eea_or_unknown": true})", "application/json");
    });
    Services({{"consentServer", Listen()}});
    {
        // The inner scope destroys the first game before the second one starts on the same data
        // folder.
        ScriptDriver driver(Factory());
        const json state =
            WaitFor(driver, [](const json& s) { return Count(s["windows"], "GDPRDialog") > 0; });
        EXPECT_EQ(Count(state["windows"], "GDPRDialog"), 1) << state["windows"];
        // The fallback of -1 tells a missing key from a stored 0.
        EXPECT_EQ(state["prefs"].value("GDPRUnknowState", -1), 0);
        Run(driver, "quit");
    }
    EXPECT_EQ(asked, 1);
    {
        ScriptDriver driver(Factory());
        json state;
        // The condition holds at once, so each call plays one game second, three in all.
        for (int i = 0; i < 3; ++i)
            state = WaitFor(driver, [](const json&) { return true; });
        EXPECT_EQ(Count(state["windows"], "GDPRDialog"), 0) << state["windows"];
        Run(driver, "quit");
    }
    EXPECT_EQ(asked, 1) << "a restart asked again";
}

TEST_F(ServicesServers, ConsentServerDownLeavesTheQuestionOpen) {
    int closedPort = 0;
    {
        httplib::Server probe;
        closedPort = probe.bind_to_any_port("127.0.0.1");
    }
    Services({{"consentServer", "http://127.0.0.1:" + std::to_string(closedPort)}});
    ScriptDriver driver(Factory());
    // The condition never holds, so all four game seconds are played.
    json state = WaitFor(
        driver, [](const json&) { return false; }, 4);
    EXPECT_EQ(state["scene"], "Game");
    // A missing key and a stored 1 both pass.
    EXPECT_EQ(state["prefs"].value("GDPRUnknowState", 1), 1);
    EXPECT_EQ(Count(state["windows"], "GDPRDialog"), 0);
    Run(driver, "quit");
}

TEST_F(ServicesServers, InstallPostCarriesItsFourFieldsAndIsAcceptedOnlyWithAnAnswer) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> answers; // per attempt; the last one repeats
        std::size_t attempts;
        int logInstall; // -1: absent
    };
    const Case cases[] = {
        {"accepted", {{200, "stored"}}, 1, 1},
        {"empty answer", {{200, ""}}, 1, -1},
        {"fails twice", {{500, "busy"}, {502, "down"}}, 2, -1},
    };
    std::vector<std::string> bodies;
    const Case* current = nullptr;
    server.Post("/r/attr/", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // The number of bodies so far is the index of this attempt. In the last case attempt 0
        // gets 500, attempt 1 gets 502, and a third would get 502 again.
        const auto& a = current->answers[std::min(bodies.size(), current->answers.size() - 1)];
        bodies.push_back(req.body);
        res.status = a.first;
        res.set_content(a.second, "text/plain");
    });
    const std::string base = Listen();
    const std::string attribution = R"({"network":"unity","campaign":"c&d"})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The handler reads both of these, so they change together under the lock.
            std::lock_guard lock(mutex);
            bodies.clear();
            current = &c;
        }
        // A new data folder for each case makes it a first launch again, with no preferences left
        // from the case before. Declared ahead of the driver, it outlives the game.
        test::TempFolder fresh;
        options.dataFolder = fresh.Path();
        Services({{"attributionServer", base}, {"attribution", attribution}});
        ScriptDriver driver(Factory());
        WaitFor(driver, [&](const json&) {
            // The lock is held only for this check; kept across the game's steps, it would block
            // the handler.
            std::lock_guard lock(mutex);
            return bodies.size() >= c.attempts;
        });
        // A moment more: no further attempt comes.
        const json state = WaitFor(
            driver, [](const json&) { return false; }, 2);
        Run(driver, "quit");
        std::lock_guard lock(mutex);
        ASSERT_EQ(bodies.size(), c.attempts);
        const std::string& body = bodies[0];
        const auto adid = body.find("adid="), sid = body.find("&sid=com.plumvale.game&"),
                   platform = body.find("&platform="), attr = body.find("&attr=");
        EXPECT_EQ(adid, 0u) << body;
        // The order also proves presence: a missing sid or platform is npos, which is less than
        // nothing. Only attr needs its own check, because npos would pass as the last position.
        EXPECT_LT(adid, sid);
        EXPECT_LT(sid, platform);
        EXPECT_LT(platform, attr);
        EXPECT_NE(attr, std::string::npos);
        // Skips the 6 characters of "&attr=". The ampersand inside the campaign arrives as %26, so
        // it can't be taken for the start of another field.
        EXPECT_EQ(body.substr(attr + 6), "%7B%22network%22%3A%22unity%22%2C%22campaign%22%3A%22c%26d%22%7D");
        // Only a 200 with a body is recorded; an empty 200 is not retried either. The network name
        // below is stored in all three cases.
        EXPECT_EQ(state["prefs"].value("LogInstall", -1), c.logInstall);
        EXPECT_EQ(state["prefs"].value("SessionInstallNetwork", ""), "unity");
    }
}
