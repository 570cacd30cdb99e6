// The shipped game on a damaged services file.
#include "GameDriverFixture.h"
#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace pv;
using nlohmann::json;

namespace {

// A damaged services file: one line says so, and the game plays with the default services (ads that
// always fill) as it would without the file.
class DamagedServices : public test::GameDriverFixture {
protected:
    DamagedServices() : GameDriverFixture(3) {}
};

} // namespace

TEST_F(DamagedServices, GameStartsWithTheDefaultsAndOneLogLine) {
    const auto file = data.Path() / "services.json";
    std::ofstream(file)
        << R"({"ads": {"fill": "sometimes", "loadSeconds": -4}, "analyticsCollector": "http://collect.example.org/", "colour": 1)";
    options.servicesFile = file;
    std::vector<std::string> lines;
    Log::SetSink([&lines](LogLevel, std::string_view line) {
        if (line.rfind("ServicesConfig", 0) == 0) lines.emplace_back(line);
    });
    ScriptDriver driver(Factory());
    Run(driver, "wait 3");
    const json state = Run(driver, "dump -");
    Log::SetSink({});
    EXPECT_EQ(state["scene"], "Game");
    EXPECT_EQ(state["ads"]["rewardedReady"], true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos);
    EXPECT_EQ(lines[0].find("collect.example.org"), std::string::npos); // addresses stay out of the log
}
