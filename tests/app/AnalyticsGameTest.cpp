// The shipped game's analytics, headless: what a fresh install reports, what the dump lists and
// what each local service keeps in the data folder.
#include "GameDriverFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace pv;
using nlohmann::json;

namespace {

// Reads back what each service wrote under the fixture's data folder. Kept parses a service's file
// into records and Names reduces those to event names, so tests can compare services by order
// alone.
class AnalyticsGame : public test::GameDriverFixture {
protected:
    AnalyticsGame() : GameDriverFixture(3) {}

    // One JSON record per line. A file that does not exist yields an empty list, while a line that
    // is not valid JSON makes parse throw and fails the test.
    std::vector<json> Kept(const std::string& service) const {
        std::vector<json> lines;
        std::ifstream in(data.Path() / "analytics" / (service + ".jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }
    static std::vector<std::string> Names(const std::vector<json>& lines) {
        std::vector<std::string> names;
        // Records without an "event", such as the user property Firebase keeps, are skipped so
        // that the lists of different services can be compared.
        for (const json& line : lines)
            if (line.contains("event")) names.push_back(line["event"]);
        return names;
    }
};

} // namespace

TEST_F(AnalyticsGame, AFreshInstallReportsFirstOpenOnceAndEveryServiceKeepsItsEvents) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    const json first = Run(driver, "dump -")["analytics"];
    // Stops the test here if fewer than two events came, since the lines below index into the
    // array.
    ASSERT_GE(first.size(), 2u) << first;
    EXPECT_EQ(first[0], json({{"event", "FirstOpen"}, {"params", json::object()}}));
    // The first launch plays the guided level.
    EXPECT_EQ(first[1], json({{"event", "GuideStep1"}, {"params", json::object()}}));

    Run(driver, "restart"); // the first run's records are written out as it ends
    Run(driver, "wait 3");
    const json second = Run(driver, "dump -")["analytics"];
    ASSERT_FALSE(second.empty());
    for (const json& event : second)
        EXPECT_NE(event["event"], "FirstOpen") << second;
    // The guided level is behind the player now, so the second launch opens with LoadLevel for
    // level index 0 where the first had its guide step.
    EXPECT_EQ(second[0]["event"], "LoadLevel");
    EXPECT_EQ(second[0]["params"], json({{"param", "0"}})) << second;

    // The engine's service and Flurry are ready at once; Facebook and Firebase a frame later,
    // so the first start's FirstOpen is theirs only.
    const std::vector<std::string> kept = Names(Kept("engine"));
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept[0], "FirstOpen");
    EXPECT_EQ(Names(Kept("flurry")), kept);
    // Drops only the leading FirstOpen: a list starting FirstOpen, GuideStep1 is expected from the
    // later services starting at GuideStep1.
    std::vector<std::string> later(kept.begin() + 1, kept.end());
    EXPECT_EQ(Names(Kept("facebook")), later);
    EXPECT_EQ(Names(Kept("firebase")), later);
    const std::vector<json> firebase = Kept("firebase");
    ASSERT_FALSE(firebase.empty());
    // The record's own "t" is copied into the expected value, so its time does not matter but its
    // exact set of fields does.
    EXPECT_EQ(firebase[0],
              json({{"t", firebase[0]["t"]}, {"userProperty", "sign_up_method"}, {"value", "Google"}}));
}

TEST_F(AnalyticsGame, AServicesFileCollectorGetsTheLinesOfEveryService) {
    httplib::Server server;
    std::mutex mutex;
    std::vector<json> posted;
    server.Post("/batch", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on the server's threads while the test reads `posted`, so both sides
        // take the mutex.
        std::lock_guard lock(mutex);
        std::istringstream body(req.body);
        for (std::string line; std::getline(body, line);)
            posted.push_back(json::parse(line));
        res.status = 204;
    });
    // Binding before the thread starts makes the port known in time to be written into the
    // services file, which in turn must be in place before the driver is created.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listening([&] { server.listen_after_bind(); });
    options.servicesFile = data.Path() / "services.json";
    std::ofstream(options.servicesFile)
        << json({{"analyticsCollector", "http://127.0.0.1:" + std::to_string(port) + "/batch"}}).dump();

    {
        // The inner scope ends the driver before the collected lines are looked at; the server
        // outlives it to take late batches.
        ScriptDriver driver(Factory());
        Run(driver, "wait 3");
        Run(driver, "quit");
    }
    // The empty defaults let records lacking a field count as no match instead of throwing. The
    // lock is taken per call, so batches can arrive between two polls.
    const auto has = [&](const std::string& service, const std::string& event) {
        std::lock_guard lock(mutex);
        for (const json& line : posted)
            if (line.value("service", "") == service && line.value("event", "") == event) return true;
        return false;
    };
    // Polls for at most about 300 x 10 ms = 3 s and leaves early once both events have arrived.
    for (int i = 0; i < 300 && !(has("flurry", "FirstOpen") && has("firebase", "GuideStep1")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stopping makes listen_after_bind return, without which join would wait forever. It comes
    // before the expectations, so the thread has ended whatever they find.
    server.stop();
    listening.join();
    EXPECT_TRUE(has("engine", "FirstOpen"));
    EXPECT_TRUE(has("flurry", "FirstOpen"));
    EXPECT_TRUE(has("facebook", "GuideStep1"));
    EXPECT_TRUE(has("firebase", "GuideStep1"));
}

TEST_F(AnalyticsGame, TheGuidedLevelReportsItsStepsAndTheWin) {
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    Run(driver, "settle");
    // Take the tile the hand points at (the only open one) until the board is empty.
    json state = Run(driver, "dump -");
    // The limit of 80 taps ends the loop even if the level never reaches GameOver; the checks on
    // the sent events then decide.
    for (int taps = 0; taps < 80 && state["state"] != "GameOver"; ++taps) {
        std::optional<std::string> tap;
        // `break` leaves only the inner loop; the `!tap` condition ends the search through the
        // layers. An open tile at x 1, y 0 in layer 0 gives "tap-tile 0 1 0".
        for (std::size_t g = 0; g < state["board"].size() && !tap; ++g)
            for (const json& tile : state["board"][g])
                if (tile.value("open", false)) {
                    tap = "tap-tile " + std::to_string(g) + " " + tile["x"].dump() + " " + tile["y"].dump();
                    break;
                }
        ASSERT_TRUE(tap) << "no open tile in " << state["board"];
        Run(driver, *tap);
        Run(driver, "settle");
        state = Run(driver, "dump -");
    }
    Run(driver, "wait 1");
    std::vector<std::string> names;
    json success;
    const json end = Run(driver, "dump -");
    for (const json& event : end["analytics"]) {
        names.push_back(event["event"]);
        if (event["event"] == "ShowSuccessPanel") success = event["params"];
    }
    // An event that was not sent gets the position names.size(), which is why the presence check
    // below compares against that size before the order is checked.
    const auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    for (const char* name : {"GuideStep1", "GuideStep2", "GuideEnd", "ShowSuccessPanel"})
        EXPECT_LT(at(name), static_cast<std::ptrdiff_t>(names.size())) << name << " was not sent";
    EXPECT_LT(at("GuideStep1"), at("GuideStep2"));
    EXPECT_LT(at("GuideStep2"), at("GuideEnd"));
    EXPECT_TRUE(success.contains("level") && success.contains("star")) << success;
}
