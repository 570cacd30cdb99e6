#include "backends/sdl/SdlPlatform.h"

#include "backends/LogCapture.h"
#include "backends/TempFolder.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pv {
namespace {

TEST(SdlPlatform, LanguageNamesFromLocaleCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},      {"en_US.UTF-8", "English"}, {"zh_CN", "Chinese"},
        {"zh-Hant", "Chinese"}, {"de", "German"},           {"pt_BR", "Portuguese"},
        {"C", "English"},       {"xx", "Unknown"},          {"", "Unknown"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(SdlPlatform::LanguageName(code), name) << code;
}

TEST(SdlPlatform, TheComposingProgramMayNameTheLanguageItself) {
    SdlPlatformOptions options;
    options.systemLanguage = [] { return std::string("Chinese"); };
    EXPECT_EQ(SdlPlatform(options, nullptr).SystemLanguage(), "Chinese");
}

TEST(SdlPlatform, DeviceIdIsKeptInTheDataFolder) {
    test::TempFolder folder;
    const std::string first = SdlPlatform({"a", "1", folder.Path()}, nullptr).DeviceUniqueId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(SdlPlatform({"a", "1", folder.Path()}, nullptr).DeviceUniqueId(), first);
    // A damaged file gives a fresh id, not a broken one.
    std::ofstream(folder.Path() / "device_id") << "garbage";
    const std::string fresh = SdlPlatform({"a", "1", folder.Path()}, nullptr).DeviceUniqueId();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, "garbage");
}

TEST(SdlPlatform, OnlyWebAndMailAddressesAreOpened) {
    SdlPlatform host({}, nullptr);
    test::LogCapture log;
    host.OpenUrl("file:///etc/passwd");
    host.OpenUrl("javascript:alert(1)");
    host.OpenUrl("no scheme at all");
    EXPECT_EQ(log.Errors().size(), 3u);
    EXPECT_FALSE(host.RequestAdvertisingId([](const std::string&, bool, const std::string&) { FAIL(); }));
}

class QuitAt : public Component {
public:
    QuitAt(SdlPlatform& host, int frame) : m_host(host), m_frame(frame) {}
    void Update() override {
        if (++m_seen == m_frame) m_host.Quit();
    }

private:
    SdlPlatform& m_host;
    int m_frame;
    int m_seen = 0;
};

TEST(SdlPlatform, HeadlessLoopRunsFixedFramesAndEndsAfterTheFrameThatQuits) {
    Engine engine;
    SdlPlatform host({}, nullptr);
    std::vector<std::uint64_t> seen;
    const SdlRunStats run = host.Run(engine, 30, [&](std::uint64_t frame) { seen.push_back(frame); });
    EXPECT_EQ(run.frames, 30u);
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.back(), 29u);
    EXPECT_NEAR(run.gameSeconds, 0.5, 1e-4);
    EXPECT_NEAR(engine.GetClock().RealTime(), 0.5, 1e-4);

    Node::Create("quitter")->AddComponent<QuitAt>(host, 3);
    const SdlRunStats quit = host.Run(engine, 0);
    EXPECT_TRUE(quit.quitRequested);
    EXPECT_EQ(quit.frames, 3u);
}

} // namespace
} // namespace pv
