#include "backends/offline/ServicesConfig.h"
#include "backends/LogCapture.h"
#include "backends/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pv {
namespace {

TEST(ServicesConfigTest, ReadsEverySettingOfAGoodFile) {
    test::LogCapture log;
    const ServicesConfig config = ServicesConfig::Parse(
        R"({"ads": {"fill": 0.25, "loadSeconds": 3, "displayFails": true},
            "analyticsCollector": "https://collect.example.org/batch"})",
        "test");
    EXPECT_DOUBLE_EQ(config.ads.fill, 0.25);
    EXPECT_DOUBLE_EQ(config.ads.loadSeconds, 3);
    EXPECT_TRUE(config.ads.displayFails);
    EXPECT_EQ(config.analyticsCollector, "https://collect.example.org/batch");
    EXPECT_TRUE(log.Errors().empty());

    EXPECT_DOUBLE_EQ(ServicesConfig::Parse(R"({"ads": {"fill": "never"}})", "test").ads.fill, 0.0);

    // The attribution and consent servers keep the address rule; the texts are taken as they stand.
    std::vector<std::string> problems;
    const ServicesConfig servers = ServicesConfig::Parse(
        R"({"attributionServer": "http://127.0.0.1:9/", "consentServer": "http://consent.example.org",
            "attribution": "{\"network\":\"x\"}", "pushMessages": 3})",
        "test", &problems);
    EXPECT_EQ(servers.attributionServer, "http://127.0.0.1:9/");
    EXPECT_EQ(servers.consentServer, "");
    EXPECT_EQ(servers.attribution, R"({"network":"x"})");
    EXPECT_EQ(servers.pushMessages, "");
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_EQ(ServicesConfig::Parse(R"({"consentServer": "https://c.example.org"})", "test").consentServer,
              "https://c.example.org");
    EXPECT_DOUBLE_EQ(ServicesConfig::Parse(R"({"ads": {"fill": "always"}})", "test").ads.fill, 1.0);
}

// A damaged file keeps what is good, gives the defaults for the rest, and says so in one line.
TEST(ServicesConfigTest, DamagedFileGivesDefaultsAndOneLogLine) {
    struct Case {
        const char* text;
        double fill, loadSeconds;
        bool displayFails;
        const char* collector;
        std::size_t problems;
    };
    const Case cases[] = {
        {"", 1.0, 1.5, false, "", 1},
        {R"({"ads": {"fill": 0.5)", 1.0, 1.5, false, "", 1},
        {"[1, 2]", 1.0, 1.5, false, "", 1},
        {R"({"ads": "never"})", 1.0, 1.5, false, "", 1},
        {R"({"ads": {"fill": 1.5, "loadSeconds": 2}})", 1.0, 2.0, false, "", 1},
        {R"({"ads": {"fill": "sometimes", "loadSeconds": -1, "displayFails": 1}})", 1.0, 1.5, false, "", 3},
        {R"({"adz": {}, "ads": {"fill": 0, "colour": 3}})", 0.0, 1.5, false, "", 2},
        {R"({"analyticsCollector": 7, "ads": {"displayFails": true}})", 1.0, 1.5, true, "", 1},
        {R"({"analyticsCollector": "http://collect.example.org/"})", 1.0, 1.5, false, "", 1},
        {R"({"analyticsCollector": "http://127.0.0.1:8080/batch"})", 1.0, 1.5, false,
         "http://127.0.0.1:8080/batch", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::LogCapture log;
        std::vector<std::string> problems;
        const ServicesConfig config = ServicesConfig::Parse(c.text, "services.json", &problems);
        EXPECT_DOUBLE_EQ(config.ads.fill, c.fill);
        EXPECT_DOUBLE_EQ(config.ads.loadSeconds, c.loadSeconds);
        EXPECT_EQ(config.ads.displayFails, c.displayFails);
        EXPECT_EQ(config.analyticsCollector, c.collector);
        EXPECT_EQ(problems.size(), c.problems);
        ASSERT_EQ(log.Errors().size(), c.problems ? 1u : 0u);
        if (c.problems) {
            EXPECT_NE(log.Errors()[0].find("services.json"), std::string::npos);
        }
    }
}

TEST(ServicesConfigTest, MissingOrUnreadableFileGivesDefaults) {
    test::TempFolder folder;
    const auto big = folder.Path() / "big.json";
    std::ofstream(big) << std::string(100 * 1024, ' ') << "{}";
    for (const auto& path : {folder.Path() / "absent.json", folder.Path(), big}) {
        SCOPED_TRACE(path.string());
        test::LogCapture log;
        const ServicesConfig config = ServicesConfig::LoadFile(path);
        EXPECT_DOUBLE_EQ(config.ads.fill, 1.0);
        EXPECT_DOUBLE_EQ(config.ads.loadSeconds, 1.5);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

TEST(ServicesConfigTest, ServerAddressesMustBeHttpsOrLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://collect.example.org/batch", true},
        {"HTTPS://collect.example.org", true},
        {"https://[2001:db8::1]:443/x", true},
        {"http://localhost:9000/x", true},
        {"http://127.0.0.1/x", true},
        {"http://127.255.0.9:1", true},
        {"http://[::1]:8080/", true},
        {"http://collect.example.org/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost.example.org/", false},
        {"http://user:secret@127.0.0.1/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.256/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org/", false},
        {"collect.example.org", false},
        {"", false},
    };
    for (const auto& [url, accepted] : cases)
        EXPECT_EQ(IsAcceptedServerUrl(url), accepted) << url;
}

} // namespace
} // namespace pv
