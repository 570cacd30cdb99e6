#include "backends/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace pv {
namespace {

std::optional<std::string> ComposeSetting() {
    const char* value = std::getenv("XCOMPOSEFILE");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetComposeSetting(const std::optional<std::string>& setting) {
    if (setting)
        setenv("XCOMPOSEFILE", setting->c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
}

// While the video starts no compose table is named; afterwards whatever the game starts (a browser
// for a link) sees exactly the player's own setting again, or none. Each test runs in a process of
// its own, on one thread.
TEST(SdlWindowTest, VideoStartsWithoutAComposeTableAndThePlayersSettingComesBack) {
    const std::optional<std::string> settings[] = {std::nullopt, std::string("/home/player/.XCompose")};
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.value_or("(unset)"));
        SetComposeSetting(setting);
        std::optional<std::string> during;
        const bool answer = SdlWindow::RunWithoutComposeTable([&] {
            during = ComposeSetting();
            return false;
        });
        EXPECT_FALSE(answer); // what the start answered
        EXPECT_EQ(during, std::optional<std::string>("/dev/null"));
        EXPECT_EQ(ComposeSetting(), setting);
    }
    unsetenv("XCOMPOSEFILE");
}

TEST(SdlWindowTest, WithOtherThreadsRunningTheSettingIsLeftAlone) {
    SetComposeSetting("/home/player/.XCompose");
    std::optional<std::string> during;
    std::atomic<bool> stop{false};
    std::thread other([&stop] {
        while (!stop.load())
            std::this_thread::yield();
    });
    EXPECT_TRUE(SdlWindow::RunWithoutComposeTable([&] {
        during = ComposeSetting();
        return true;
    }));
    stop.store(true);
    other.join();
    EXPECT_EQ(during, std::optional<std::string>("/home/player/.XCompose"));
    unsetenv("XCOMPOSEFILE");
}

} // namespace
} // namespace pv
