/*
 * Exercises the SDL host through its public calls: language names, the stored device id, which
 * addresses it opens, the advertising id answer and the two ways of running frames. Run loops by
 * itself and returns its counts, while Frame advances the engine by one step of the seconds its
 * caller passes in. Both move the engine's clock, which the tests read back to check how much game
 * time was counted. Each host built here gets a null second argument.
 */
#include "backends/sdl/SdlPlatform.h"

#include "backends/LogCapture.h"
#include "backends/TempFolder.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pv {
namespace {

TEST(SdlPlatform, LanguageNamesFromLocaleCodes) {
    // Only the language part decides: the region, script or encoding after it is ignored, so zh_CN
    // and zh-Hant both give Chinese. The C locale counts as English, and an empty or unlisted code
    // gives Unknown.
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
    // A random (version 4) UUID, readable by the player alone.
    ASSERT_EQ(first.size(), 36u);
    // With groups of 8, 4, 4, 4 and 12 digits, index 14 opens the third group (the version) and
    // index 19 the fourth, whose first digit is 8, 9, a or b in a standard UUID.
    EXPECT_EQ(first[14], '4');
    EXPECT_NE(std::string("89ab").find(first[19]), std::string::npos);
    EXPECT_EQ(std::filesystem::status(folder.Path() / "device_id").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Each host is a temporary that ends with its statement, so only the file can carry the id to
    // the next one.
    EXPECT_EQ(SdlPlatform({"a", "1", folder.Path()}, nullptr).DeviceUniqueId(), first);
    // An id of an older install (32 hexadecimal digits) is kept.
    std::ofstream(folder.Path() / "device_id") << "0123456789abcdef0123456789abcdef\n";
    EXPECT_EQ(SdlPlatform({"a", "1", folder.Path()}, nullptr).DeviceUniqueId(),
              "0123456789abcdef0123456789abcdef");
    // A damaged file gives a fresh id, not a broken one.
    std::ofstream(folder.Path() / "device_id") << "garbage";
    const std::string fresh = SdlPlatform({"a", "1", folder.Path()}, nullptr).DeviceUniqueId();
    EXPECT_EQ(fresh.size(), 36u);
}

TEST(SdlPlatform, OnlyWebAndMailAddressesAreOpened) {
    SdlPlatform host({}, nullptr);
    test::LogCapture log;
    host.OpenUrl("file:///etc/passwd");
    host.OpenUrl("javascript:alert(1)");
    host.OpenUrl("no scheme at all");
    EXPECT_EQ(log.Errors().size(), 3u);
    // With no poster in the options the request is refused: it returns false and the callback must
    // not run.
    EXPECT_FALSE(host.RequestAdvertisingId([](const std::string&, bool, const std::string&) { FAIL(); }));
}

TEST(SdlPlatform, AdvertisingIdIsAnsweredEmptyOnALaterFrame) {
    MainThreadQueue queue;
    SdlPlatformOptions options;
    options.answers = queue.GetPoster();
    SdlPlatform host(options, nullptr);
    int answers = 0;
    ASSERT_TRUE(host.RequestAdvertisingId([&](const std::string& id, bool tracking, const std::string&) {
        ++answers;
        EXPECT_EQ(id, "");
        EXPECT_FALSE(tracking);
    }));
    // The answer waits in the queue until Drain, so a caller is not called back from inside its
    // own request.
    EXPECT_EQ(answers, 0);
    queue.Drain();
    EXPECT_EQ(answers, 1);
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
    // 30 frames of 1/60 s make 0.5 s.
    EXPECT_NEAR(run.gameSeconds, 0.5, 1e-4);
    EXPECT_NEAR(engine.GetClock().RealTime(), 0.5, 1e-4);

    Node::Create("quitter")->AddComponent<QuitAt>(host, 3);
    // A frame count of 0 sets no limit, so only the component's quit in its third Update ends this
    // run.
    const SdlRunStats quit = host.Run(engine, 0);
    EXPECT_TRUE(quit.quitRequested);
    EXPECT_EQ(quit.frames, 3u);
}

// The browser drives the frames: each is the real time since the last, cut to 0.1 s after a stall;
// a page cannot close itself, so there a request to quit leaves the game running.
TEST(SdlPlatform, FramesDrivenFromOutsideTakeRealTimeCutShortAndAPageKeepsRunningOnQuit) {
    Engine engine;
    SdlPlatformOptions page;
    page.canQuit = false;
    SdlPlatform host(page, nullptr);
    for (const double seconds : {0.016, 0.5, -1.0, 0.034})
        EXPECT_TRUE(host.Frame(engine, seconds));
    // The stall of 0.5 counts as 0.1 and the negative step as 0, which makes 0.15 s in all.
    EXPECT_NEAR(engine.GetClock().RealTime(), 0.016 + 0.1 + 0.0 + 0.034, 1e-4);

    host.Quit();
    EXPECT_FALSE(host.QuitRequested());
    EXPECT_TRUE(host.Frame(engine, 0.016));

    SdlPlatform desktop({}, nullptr);
    desktop.Quit();
    EXPECT_TRUE(desktop.QuitRequested());
    EXPECT_FALSE(desktop.Frame(engine, 0.016));
}

} // namespace
} // namespace pv
