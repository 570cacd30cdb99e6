/*
 * Checks the sink that gathers analytics events in memory and appends them to a JSON-lines file,
 * and the local services built on it. Time comes from the fixture: the wall clock is a constant
 * and the steady clock moves when a test changes `now`. Writing is split in two, a flush that
 * hands the gathered lines over and WaitWritten() that waits for them to reach the file, so tests
 * call both before reading. The last test drives four services through an engine, from
 * initialization to the flush on pause.
 */
#include "backends/offline/AnalyticsSink.h"
#include "backends/offline/LocalAnalytics.h"

#include "LogCapture.h"
#include "TempFolder.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty list, while a line that is not valid JSON throws and
// fails the test. Each record must therefore fit on one line.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Returns 0 when stat fails, which matches none of the modes the tests expect, so a missing file
// fails the check.
unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

struct SinkFixture : ::testing::Test {
    test::TempFolder temp;
    Clock::time_point now = Clock::now();
    AnalyticsSinkOptions Options(std::string name = "flurry") {
        AnalyticsSinkOptions o;
        o.folder = temp.Path() / "analytics";
        o.name = std::move(name);
        o.unixMs = [] { return std::int64_t{1766650000123}; };
        // The lambda reads `now` through the fixture at each call, so adding to `now` moves the
        // sink's clock without sleeping. The options must not be used after the fixture is gone.
        o.steadyNow = [this] { return now; };
        return o;
    }
};

} // namespace

TEST_F(SinkFixture, LinesAreJsonWrittenEveryTwoSecondsAndPrivate) {
    // Even with a permissive umask the player's record stays the player's.
    struct Umask {
        // The umask belongs to the whole process, so the destructor puts the old one back for
        // later tests. With a mask of 0 nothing is stripped from new files, and the 0600 and 0700
        // checked below must come from the sink itself.
        mode_t old = ::umask(0);
        ~Umask() { ::umask(old); }
    } umask;
    AnalyticsSink sink(Options());
    sink.WriteEvent("LoadLevel", {{"param", std::string("12")}});
    // The quote, the newline and the control character need escaping; a raw newline would split
    // the record in two. The four parameters also check that integer, floating, boolean and string
    // values keep their JSON types.
    sink.WriteEvent("Odd \"name\"\n",
                    {{"n", std::int64_t{-3}}, {"x", 2.5}, {"on", true}, {"t", std::string("中\x01")}});
    sink.WriteUserProperty("CampaignFrom", "Organic");
    sink.WriteUserId("3CD24FB0D6963F7D");
    now += std::chrono::milliseconds(1999);
    sink.FlushIfDue();
    // Waiting here gives the next check its force: a write started too early would be finished by
    // now and the file would exist.
    sink.WaitWritten();
    EXPECT_FALSE(std::filesystem::exists(sink.File())) << "gathered, not yet written";
    // 1999 + 1 = 2000 ms, so a flush is due at exactly two seconds, not just after.
    now += std::chrono::milliseconds(1);
    sink.FlushIfDue();
    EXPECT_EQ(sink.Pending(), 0u);
    sink.WaitWritten();

    const auto lines = Lines(sink.File());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              nlohmann::json::parse(R"({"t":1766650000123,"event":"LoadLevel","params":{"param":"12"}})"));
    EXPECT_EQ(lines[1]["event"], "Odd \"name\"\n");
    EXPECT_EQ(lines[1]["params"], nlohmann::json::parse(R"({"n":-3,"x":2.5,"on":true,"t":"中\u0001"})"));
    EXPECT_EQ(lines[2], nlohmann::json::parse(
                            R"({"t":1766650000123,"userProperty":"CampaignFrom","value":"Organic"})"));
    EXPECT_EQ(lines[3]["userId"], "3CD24FB0D6963F7D");
    EXPECT_EQ(Mode(sink.File()), 0600u);
    EXPECT_EQ(Mode(sink.File().parent_path()), 0700u);
}

TEST_F(SinkFixture, RotatesAtOneMebibyteKeepingOneOlderFile) {
    AnalyticsSink sink(Options());
    const std::string pad(1000, 'x');
    const std::filesystem::path older = sink.File().string() + ".1";
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    int written = 0;
    // `written` runs on across calls, so the values of `i` form one sequence without gaps, which
    // lets the test spot a line lost at a rotation. Flush() is called directly because the clock
    // stands still here.
    const auto write = [&](int count) {
        for (int i = 0; i < count; ++i)
            sink.WriteEvent("E", {{"i", std::int64_t{written++}}, {"pad", pad}});
        sink.Flush();
        sink.WaitWritten();
    };
    // ~1060 bytes a line: 900 lines stay under 1 MiB.
    write(900);
    EXPECT_FALSE(std::filesystem::exists(older));
    for (int round = 0; round < 3; ++round) {
        // About 989 lines of 1060 bytes fit in 1,048,576 bytes. The current file holds 900 lines,
        // then 1600 - 989 = 611, then roughly 323 and 35, so each round passes the limit once and
        // its 700 lines are split between two files.
        write(700);
        SCOPED_TRACE(round);
        ASSERT_TRUE(std::filesystem::exists(older));
        EXPECT_LE(std::filesystem::file_size(older), kMiB);
        // A full file should have less than one line's room left; the bound allows two lines of
        // 1100 bytes.
        EXPECT_GT(std::filesystem::file_size(older), kMiB - 2 * 1100)
            << "filled with whole lines to the limit";
        EXPECT_LE(std::filesystem::file_size(sink.File()), kMiB);
        // The older file ends where the current one begins, which ends with the last line written.
        const auto old = Lines(older), current = Lines(sink.File());
        ASSERT_FALSE(old.empty());
        ASSERT_FALSE(current.empty());
        EXPECT_EQ(old.back()["params"]["i"].get<int>() + 1, current.front()["params"]["i"].get<int>());
        EXPECT_EQ(current.back()["params"]["i"], written - 1);
    }
    EXPECT_FALSE(std::filesystem::exists(sink.File().string() + ".2"));
}

TEST_F(SinkFixture, AFolderThatCannotBeWrittenCostsTheLinesAndOneLogLine) {
    std::ofstream(temp.Path() / "analytics") << "a file where the folder should be";
    test::LogCapture log;
    {
        AnalyticsSink sink(Options());
        for (int i = 0; i < 3; ++i) {
            sink.WriteEvent("LoadLevel", {});
            sink.Flush();
        }
        EXPECT_EQ(sink.Pending(), 0u) << "nothing piles up in memory";
    }
    // The sink has been destroyed by now, so anything logged while it shut down is counted as
    // well.
    ASSERT_EQ(log.Errors().size(), 1u) << "said once, not at every write";
    EXPECT_NE(log.Errors()[0].find("flurry.jsonl cannot be written"), std::string::npos) << log.Errors()[0];
}

TEST_F(SinkFixture, LocalServicesSettleLikeTheirSdksAndFlushOnPause) {
    Engine engine;
    LocalAnalytics analytics(temp.Path() / "analytics", &engine.Queue(), Options());
    Node* pump = Node::Create("LocalAnalytics");
    pump->AddComponent<LocalAnalyticsPump>(analytics);
    std::vector<std::string> settled;
    for (AnalyticsSdk* sdk :
         {&analytics.Engine(), &analytics.Flurry(), &analytics.Facebook(), &analytics.Firebase()})
        sdk->Initialize("", [&settled](bool ready, const std::string&) {
            if (ready) settled.push_back("ready");
        });
    EXPECT_TRUE(analytics.Flurry().IsReady());
    EXPECT_FALSE(analytics.Firebase().IsReady()) << "answers on the next frame";
    // Two of the four callbacks ran inside Initialize(); the other two arrive with the first
    // Tick().
    EXPECT_EQ(settled.size(), 2u);
    // Logged before the service is ready, so it must be lost: each file is later expected to hold
    // a single line, GuideStep1.
    analytics.Firebase().LogEvent("Dropped");
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(analytics.Firebase().IsReady());
    EXPECT_EQ(settled.size(), 4u);

    for (AnalyticsSdk* sdk :
         {&analytics.Engine(), &analytics.Flurry(), &analytics.Facebook(), &analytics.Firebase()})
        sdk->LogEvent("GuideStep1");
    // The clock passed in through Options() does not move in this test, so the pause, not the
    // two-second rule, has to bring the lines out.
    engine.SetApplicationPaused(true);
    analytics.WaitWritten();
    for (std::size_t i = 0; i < LocalAnalytics::kNames.size(); ++i) {
        const auto lines =
            Lines(temp.Path() / "analytics" / (std::string(LocalAnalytics::kNames[i]) + ".jsonl"));
        ASSERT_EQ(lines.size(), 1u) << LocalAnalytics::kNames[i];
        EXPECT_EQ(lines[0]["event"], "GuideStep1");
    }
    Node::Destroy(pump); // before the services it writes out
    // `analytics` is declared after `engine` and is destroyed before it, so this last tick runs
    // while both still exist.
    engine.Tick(1.0f / 60);
}

} // namespace pv
