#pragma once
// The whole game, headless, on a fresh data folder, driven line by line the way a QA script
// drives it.

#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "backends/TempFolder.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pv::test {

// LC_ALL is `locale` (e.g. "zh_CN.UTF-8": the game picks its language from it) while this lives,
// and as it was before afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) m_old = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (m_old)
            setenv("LC_ALL", m_old->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::optional<std::string> m_old;
};

class GameDriverFixture : public ::testing::Test {
protected:
    explicit GameDriverFixture(std::uint64_t seed) {
        Random::Shared().Seed(seed);
        options.headless = true;
        options.drawOnDemand = true;
        options.dataFolder = data.Path();
        options.resourceRoots = {std::filesystem::path(PV_BINARY_DIR) / "resources",
                                 std::filesystem::path(PV_SOURCE_DIR) / "assets"};
    }
    ScriptDriver::HostFactory Factory() {
        return [this]() -> std::unique_ptr<DriverHost> { return GameHost::Create(options); };
    }
    // One script line, which must work; the JSON it answered with (for `dump -`), else null.
    nlohmann::json Run(ScriptDriver& driver, const std::string& line) {
        const ParsedLine parsed = ScriptDriver::Parse(line);
        EXPECT_TRUE(parsed.command) << line << ": " << parsed.error;
        if (!parsed.command) return {};
        const ScriptDriver::Result result = driver.Execute(*parsed.command);
        EXPECT_TRUE(result.ok) << line << ": " << result.error;
        return result.output.empty() ? nlohmann::json() : nlohmann::json::parse(result.output);
    }

    // The guided level, then level 1 after its interstitial with the how-to-play window closed, as
    // tests/app/menus.script plays them (the deal of seed 7).
    void PlayToLevelOne(ScriptDriver& driver) {
        for (const char* line :
             {"wait 3", "settle", "tap-tile 0 1 0", "settle", "tap-tile 0 0 0", "settle", "wait 1.5",
              "tap-tile 0 -1 0", "settle", "wait 4", "tap Game/CompletePanel/Panel/SuccessObj/NextLevel",
              "wait 3.5", "tap HouseAd/Close", "wait 2.5", "settle", "back", "wait 1"})
            Run(driver, line);
    }

    TempFolder data;
    GameHostOptions options;
};

} // namespace pv::test
